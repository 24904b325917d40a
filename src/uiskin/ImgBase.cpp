/*
 * Loads pictures into a QImage held by the object, draws them stretched with smooth scaling, and
 * writes them out as JPEG. Both load calls clear the held image first, so a failed load leaves an
 * empty object; GetType, IsValid and the draw calls then read that state. CreateImgObject is the
 * only factory, and the start-up and shutdown calls do nothing.
 */
#include "uiskin/ImgBase.h"

#include "common/LogWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

BOOL CImgGdiPlus::LoadFile(const QString &path)
{
    // Cleared first so that a failed read cannot leave the previous picture in place.
    m_image = QImage();
    QImageReader reader(path);
    // The format is taken from the bytes, so a file with a misleading suffix still decodes.
    reader.setDecideFormatFromContent(true);
    m_image = reader.read();
    // IsValid needs a non-zero width and height, so a decoded but empty image also counts as a
    // failure and is logged at level 2.
    if (!IsValid()) {
        m_image = QImage();
        CLogWriter::Instance()->WriteFormat(2, "LoadFile %s FAIL", path.toUtf8().constData());
        return FALSE;
    }
    return TRUE;
}

BOOL CImgGdiPlus::LoadMemory(const void *bytes, size_t count)
{
    m_image = QImage();
    // Null, empty or oversized blocks are refused and leave the object empty.
    if (!bytes || count == 0 || count > static_cast<size_t>(INT32_MAX))
        return FALSE;
    // QImage copies the pixels out, so no block has to outlive the call.
    QByteArray data(static_cast<const char *>(bytes), static_cast<qsizetype>(count));
    // The buffer reads from data, which lives until the function returns.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    m_image = reader.read();
    return m_image.isNull() ? FALSE : TRUE;
}

int CImgGdiPlus::DrawRect(QPainter *painter, const RECT *rect)
{
    if (!painter || !rect || m_image.isNull())
        return 0;
    // RECT right and bottom are exclusive. For example, {10,20,110,70} becomes a 100×50 target at
    // (10,20).
    QRect target(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // save and restore keep the smoothing hint from leaking into the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_image, m_image.rect());
    painter->restore();
    return 0;
}

int CImgGdiPlus::Draw(QPainter *painter, int x, int y, int width, int height)
{
    if (m_image.isNull())
        return 0;
    // For a 64×32 picture, Draw(p,5,5,-1,20) draws into (5,5)-(69,25).
    if (width == -1)
        width = GetWidth();
    if (height == -1)
        height = GetHeight();
    RECT rect{x, y, x + width, y + height};
    DrawRect(painter, &rect);
    // Returns 1 whenever a picture is loaded; the 0 from DrawRect is not passed on.
    return 1;
}

int CImgGdiPlus::SaveJpeg(const QString &path)
{
    if (m_image.isNull())
        return 0;
    // The JPEG format is forced whatever suffix the path has.
    QImageWriter writer(path, "jpeg");
    writer.setQuality(100);
    return writer.write(m_image) ? 1 : 0;
}

int CImgGdiPlus::GetEncoderClsid(const char *mimeType) const
{
    if (!mimeType)
        return -1;
    // The index follows the order of Qt's writer list, and the match is an exact byte comparison.
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        if (types[i] == mimeType)
            return i;
    }
    return -1;
}

std::unique_ptr<CImgBase> CreateImgObject(int type)
{
    if (type == 1)
        return std::make_unique<CImgGdiPlus>();
    return nullptr;
}

void StartupGdiPlus()
{
}

void ShutdownGdiPlus()
{
}
