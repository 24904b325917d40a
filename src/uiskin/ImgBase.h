// Picture interface of the skin: load from a file or memory, draw stretched,
// save as JPEG. Pictures are decoded once and drawn from memory.
#pragma once

#include "platform/wintypes.h"

#include <QImage>
#include <QString>
#include <memory>

class QPainter;

class CImgBase
{
public:
    virtual ~CImgBase() = default;
    virtual BOOL LoadFile(const QString &path) = 0;
    virtual BOOL LoadMemory(const void *bytes, size_t count) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetType() const = 0;
    // Draws the whole picture stretched into rect; returns 0.
    virtual int DrawRect(QPainter *painter, const RECT *rect) = 0;
    // Width or height -1 means the picture's own. 1 drawn, 0 without picture.
    virtual int Draw(QPainter *painter, int x, int y, int width, int height) = 0;
    virtual BOOL IsValid() const = 0;
    // Quality 100. 1 saved, 0 not.
    virtual int SaveJpeg(const QString &path) = 0;
    // Index of the first image writer for the MIME type, -1 when none.
    virtual int GetEncoderClsid(const char *mimeType) const = 0;
};

// Picture types: 0 none, 1 bitmap-like (every format Qt reads).
enum ImgType { IMG_TYPE_NONE = 0, IMG_TYPE_BITMAP = 1 };

// The picture implementation of the skin (kept under its historical name).
class CImgGdiPlus : public CImgBase
{
public:
    BOOL LoadFile(const QString &path) override;
    BOOL LoadMemory(const void *bytes, size_t count) override;
    int GetWidth() const override { return m_image.width(); }
    int GetHeight() const override { return m_image.height(); }
    int GetType() const override { return m_image.isNull() ? IMG_TYPE_NONE : IMG_TYPE_BITMAP; }
    int DrawRect(QPainter *painter, const RECT *rect) override;
    int Draw(QPainter *painter, int x, int y, int width, int height) override;
    BOOL IsValid() const override { return GetWidth() != 0 && GetHeight() != 0; }
    int SaveJpeg(const QString &path) override;
    int GetEncoderClsid(const char *mimeType) const override;

    const QImage &Image() const { return m_image; }

private:
    QImage m_image;
};

// Type 1 gives a new picture object, any other type nullptr.
std::unique_ptr<CImgBase> CreateImgObject(int type);

// Kept for the start-up and exit sequence; Qt needs no image subsystem start.
void StartupGdiPlus();
void ShutdownGdiPlus();
