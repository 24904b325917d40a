// Prints the report's two pages (the report, then the notes) and saves a
// window's picture as a BMP file for the printed map. Page content is drawn
// by the owner; every distance of it is given in screen pixels and scaled by
// printer resolution / the owner window's logical resolution.
#pragma once

#include <QString>
#include <functional>

class QImage;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

// A distance of the page layout, given in screen pixels, in device pixels.
inline int ToDevicePixels(int screenPixels, double scale)
{
    return int(screenPixels * scale);
}

class CPrintWnd
{
public:
    static constexpr int kPages = 2;
    // page 1 or 2, the printable page in device pixels, the two scales.
    using DrawPageFn = std::function<void(int page, QPainter &painter, const QRect &pageRect,
                                          double sx, double sy)>;

    CPrintWnd(QWidget *owner, DrawPageFn drawPage);

    // Asks for the printer (no selection or page range; a PDF file is one
    // of the choices, the one chosen when no printer is set up, which the
    // user is told first) and prints; false when cancelled or the job failed.
    bool Print();
    // Where a PDF of the report goes unless the user chooses otherwise: the
    // output folder, else the home folder.
    static QString DefaultPdfPath();
    // Prints on a printer set up already; a failed start or new page aborts
    // the job.
    bool Print(QPrinter &printer);

    double GetScaleX(const QPrinter &printer) const;
    double GetScaleY(const QPrinter &printer) const;

    // The window's picture as it is shown, its width cut down to a multiple
    // of 4; false when nothing is there to save or the file cannot be written.
    static bool CaptureWindowToBmp(QWidget *window, const QString &path);
    // A 24-bit bottom-up BMP of the picture, replacing the file.
    static bool WriteBmpFile(const QString &path, const QImage &picture);

private:
    QWidget *m_pOwner; // not owned
    DrawPageFn m_drawPage;
};
