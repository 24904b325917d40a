/*
 * Keeps the first decoded frame of one channel of an open recording so that a preview BMP can be
 * written from it. Watch records the target and registers a decode callback on that channel,
 * setting the state to Awaited. OnPicture runs on the channel's thread: it copies one frame's Y, U
 * and V planes, marks them Kept and switches the callback off. TakeAndWrite gives a kept picture
 * only to a caller whose record and plug-in match, and writes it outside the lock. m_lock guards
 * all of this state, and m_changed is notified at each state change.
 */
#include "corvane/engine/FirstPicture.h"

#include "corvane/engine/Clipturner.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"

#include <QFile>
#include <cstring>
#include <new>

namespace
{

QByteArray PluginBytes(const char *name)
{
    // The copy is bounded by the size of PluginName, since a full name need not end in a 0 byte.
    return name ? QByteArray(name, qstrnlen(name, sizeof(PluginName))) : QByteArray();
}

} // namespace

CFirstPicture::~CFirstPicture()
{
    Reset();
}

void CFirstPicture::Watch(CClipturner &player, const FileGroup &group, int channel)
{
    // Any earlier watch or kept picture is dropped first, so only one recording is watched at a
    // time.
    Reset();
    ClipturnPlayer *handle = player.GetHandle();
    if (handle == nullptr || group.nCount < 1)
        return;
    if (channel == kFirstOpenChannel)
        channel = player.FirstChannel(group.nCount);
    if (channel < 0)
        return;
    // The name the thumbnail pass gives its own pictures.
    const QString path = MakeTempFilePath(QStringLiteral("preview"), QStringLiteral(".bmp"));
    char buffer[CClipturner::kTextBytes];
    if (path.isEmpty() || UnicodeToAnsi(path, buffer, sizeof(buffer)) == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_state = State::Awaited;
        m_pHandle = handle;
        m_nChannel = channel;
        m_path = path;
        m_enginePath = QByteArray(buffer);
        m_recordPath =
            QByteArray(group.szPath[0], qstrnlen(group.szPath[0], sizeof(group.szPath[0])));
        m_nRecordChannel = group.nChannel[0];
        m_plugin = PluginBytes(player.GetPluginName());
    }
    // Only this channel copies its pictures for the callback.
    if (CLIPTURN_SetChannelDecCallBack(handle, channel, this, &CFirstPicture::OnPicture) != 0)
        Reset();
}

void CFirstPicture::StopWatching()
{
    ClipturnPlayer *handle = nullptr;
    int channel = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only a pending watch is cancelled; a picture already kept stays until it is taken.
        if (m_state != State::Awaited)
            return;
        m_state = State::Idle;
        handle = m_pHandle;
        channel = m_nChannel;
        m_changed.notify_all();
    }
    // The engine call is made after m_lock is released, because OnPicture takes m_lock while it is
    // already inside the engine's channel locks.
    SwitchOff(handle, channel);
}

void CFirstPicture::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // With Idle set, a callback that still arrives afterwards returns without copying anything.
    m_state = State::Idle;
    m_pHandle = nullptr;
    m_picture = Picture();
    m_path.clear();
    m_enginePath.clear();
    m_recordPath.clear();
    m_changed.notify_all();
}

int CFirstPicture::OnPicture(int channel, const uint8_t *y, int yStride, const uint8_t *u,
                             const uint8_t *v, int uvStride, int width, int height, uint32_t,
                             uint32_t, int, void *user)
{
    // On the channel's thread, inside its locks: the planes are copied and
    // nothing more; the file is written by whoever takes the picture.
    auto *self = static_cast<CFirstPicture *>(user);
    ClipturnPlayer *handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (self->m_state != State::Awaited || channel != self->m_nChannel)
            return 0;
        handle = self->m_pHandle;
        // Idle is set before the copy, so only the first frame counts. A frame that fails the
        // checks below ends the watch with nothing kept.
        self->m_state = State::Idle;
        if (y != nullptr && u != nullptr && v != nullptr && width > 0 && height > 0 &&
            yStride >= width && uvStride >= width / 2) {
            try {
                Picture &p = self->m_picture;
                const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
                // The planes are 4:2:0. For example, 1280 x 720 gives 921600 luma bytes and 640 x
                // 360 = 230400 bytes for each of U and V.
                p.y.resize(w * h);
                p.u.resize((w / 2) * (h / 2));
                p.v.resize((w / 2) * (h / 2));
                // Rows are copied one by one because the source strides may be wider than the
                // picture. The copies are packed with strides w and w / 2.
                for (size_t row = 0; row < h; ++row)
                    std::memcpy(&p.y[row * w], y + row * yStride, w);
                for (size_t row = 0; row < h / 2; ++row) {
                    std::memcpy(&p.u[row * (w / 2)], u + row * uvStride, w / 2);
                    std::memcpy(&p.v[row * (w / 2)], v + row * uvStride, w / 2);
                }
                p.width = width;
                p.height = height;
                self->m_state = State::Kept;
            } catch (const std::bad_alloc &) {
                // Nothing kept: the thumbnail pass opens the recording.
                self->m_picture = Picture();
            }
        }
        self->m_changed.notify_all();
    }
    SwitchOff(handle, channel);
    return 0;
}

void CFirstPicture::SwitchOff(ClipturnPlayer *handle, int channel)
{
    if (handle != nullptr)
        CLIPTURN_SetChannelDecCallBack(handle, channel, nullptr, nullptr);
}

bool CFirstPicture::Matches(const FileGroup &group, const char *plugin) const
{
    // Only the first file is compared: its channel number, its path up to the row size, and the
    // plug-in name.
    return group.nCount >= 1 && group.nChannel[0] == m_nRecordChannel &&
           m_recordPath ==
               QByteArray(group.szPath[0], qstrnlen(group.szPath[0], sizeof(group.szPath[0]))) &&
           m_plugin == PluginBytes(plugin);
}

QString CFirstPicture::TakeAndWrite(std::unique_lock<std::mutex> &lock, const FileGroup &group,
                                    const char *plugin)
{
    // The caller holds lock on m_lock. On an early return the lock is still held; after a take it
    // has been released.
    if (m_state != State::Kept || !Matches(group, plugin))
        return {};
    const QString path = m_path;
    const QByteArray enginePath = m_enginePath;
    const Picture picture = std::move(m_picture);
    m_picture = Picture();
    m_state = State::Idle;
    m_path.clear();
    // The lock is released before the file write, so the callback and other users of m_lock are
    // not held up by the write.
    lock.unlock();
    const int width = picture.width;
    if (CLIPTURN_WritePictureBMP(enginePath.constData(), picture.y.data(), width, picture.u.data(),
                                 picture.v.data(), width / 2, width, picture.height) != 0) {
        // A file not written whole makes the pass open the recording instead.
        QFile::remove(path);
        return {};
    }
    // An empty result means that no matching picture was kept or that the write failed.
    return path;
}
