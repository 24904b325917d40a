#include "corvane/engine/FirstPicture.h"

#include "corvane/engine/Clipturner.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace
{

QByteArray PluginBytes(const char *name)
{
    return name ? QByteArray(name, qstrnlen(name, sizeof(PluginName))) : QByteArray();
}

} // namespace

CFirstPicture::~CFirstPicture()
{
    Reset();
}

void CFirstPicture::Watch(CClipturner &player, const FileGroup &group)
{
    Reset();
    ClipturnPlayer *handle = player.GetHandle();
    if (handle == nullptr || group.nCount < 1)
        return;
    const int channel = player.FirstChannel(group.nCount);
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
        m_path = path;
        m_enginePath = QByteArray(buffer);
        m_recordPath =
            QByteArray(group.szPath[0], qstrnlen(group.szPath[0], sizeof(group.szPath[0])));
        m_nRecordChannel = group.nChannel[0];
        m_plugin = PluginBytes(player.GetPluginName());
        m_nWatchedChannel = channel;
    }
    CLIPTURN_SetDecCallBack(handle, this, &CFirstPicture::OnPicture);
}

void CFirstPicture::StopWatching()
{
    ClipturnPlayer *handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_state != State::Awaited)
            return;
        m_state = State::Idle;
        handle = m_pHandle;
        m_changed.notify_all();
    }
    SwitchOff(handle);
}

void CFirstPicture::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_state = State::Idle;
    m_pHandle = nullptr;
    m_path.clear();
    m_enginePath.clear();
    m_recordPath.clear();
    m_nWatchedChannel = -1;
    m_changed.notify_all();
}

int CFirstPicture::OnPicture(int channel, const uint8_t *, int, const uint8_t *, const uint8_t *,
                             int, int, int, uint32_t, uint32_t, int, void *user)
{
    // The other channels' threads come here too; they take no lock, as this
    // channel switches the callback off on every channel below.
    auto *self = static_cast<CFirstPicture *>(user);
    if (channel != self->m_nWatchedChannel.load())
        return 0;
    ClipturnPlayer *handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(self->m_lock);
        if (self->m_state != State::Awaited)
            return 0;
        handle = self->m_pHandle;
        // Inside the callback the engine holds this picture: the capture
        // writes exactly it.
        CLIPTURN_CaptureBMP(handle, channel, self->m_enginePath.constData());
        self->m_state = State::Kept;
        self->m_changed.notify_all();
    }
    SwitchOff(handle);
    return 0;
}

void CFirstPicture::SwitchOff(ClipturnPlayer *handle)
{
    if (handle != nullptr)
        CLIPTURN_SetDecCallBack(handle, nullptr, nullptr);
}

bool CFirstPicture::Matches(const FileGroup &group, const char *plugin) const
{
    return group.nCount >= 1 && group.nChannel[0] == m_nRecordChannel &&
           m_recordPath ==
               QByteArray(group.szPath[0], qstrnlen(group.szPath[0], sizeof(group.szPath[0]))) &&
           m_plugin == PluginBytes(plugin);
}

QString CFirstPicture::TakeLocked(const FileGroup &group, const char *plugin)
{
    if (m_state != State::Kept || !Matches(group, plugin))
        return {};
    const QString path = m_path;
    m_state = State::Idle;
    m_path.clear();
    // The capture answers the same whether it wrote the file or not: a file
    // it did not write makes the pass open the recording instead.
    if (QFileInfo(path).size() <= 0) {
        QFile::remove(path);
        return {};
    }
    return path;
}
