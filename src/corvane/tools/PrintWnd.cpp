/*
 * Prints a report of kPages pages through a callback that draws each page, and writes window grabs
 * as 24-bit BMP files. Print() with no arguments shows the print dialog, pointing the output at a
 * timestamped PDF when no printer is installed. Print(printer) then runs the page loop, handing
 * each page the painter, the page rectangle and the screen-to-printer scale factors.
 * CaptureWindowToBmp grabs a window at a width cut to a multiple of four, and WriteBmpFile builds
 * the header and the bottom-up BGR rows itself before committing the file.
 */
#include "corvane/tools/PrintWnd.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QWidget>
#include <QtEndian>

namespace
{

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
// Pixels start right after the two headers, at byte 54.
constexpr int kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes;
constexpr int kTextNoPrinter = 11121;

template <typename T> void Put(QByteArray &bytes, int offset, T value)
{
    // The BMP fields are little-endian whatever the host's byte order.
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

CPrintWnd::CPrintWnd(QWidget *owner, DrawPageFn drawPage)
    : m_pOwner(owner), m_drawPage(std::move(drawPage))
{
}

bool CPrintWnd::Print()
{
    // At high resolution the page is measured in printer pixels, which is why the pages get scale
    // factors.
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Without a printer the dialog offers the PDF file, chosen already.
        ShowMessageTip(LangText(kTextNoPrinter), MB_OK, m_pOwner);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(DefaultPdfPath());
    }
    QPrintDialog dialog(&printer, m_pOwner);
    // No selection and no page range; printing to a file stays offered.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return Print(printer);
}

QString CPrintWnd::DefaultPdfPath()
{
    // Uses the output folder from the settings, else the home folder; the name is "report_"
    // followed by the date and time.
    QString folder = CSetting::GetInstance()->GetOutputFolder(false);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString name =
        QDateTime::currentDateTime().toString(QStringLiteral("'report_'yyyyMMdd_HHmmss'.pdf'"));
    return QDir(folder).filePath(name);
}

double CPrintWnd::GetScaleX(const QPrinter &printer) const
{
    // Scale from screen pixels to printer pixels: a 96-dpi window and a 600-dpi printer give 6.25.
    // No owner assumes 96 dpi, and a zero screen dpi gives 1.
    const int screen = m_pOwner ? m_pOwner->logicalDpiX() : 96;
    return screen > 0 ? double(printer.logicalDpiX()) / screen : 1.0;
}

double CPrintWnd::GetScaleY(const QPrinter &printer) const
{
    const int screen = m_pOwner ? m_pOwner->logicalDpiY() : 96;
    return screen > 0 ? double(printer.logicalDpiY()) / screen : 1.0;
}

bool CPrintWnd::Print(QPrinter &printer)
{
    printer.setDocName(QStringLiteral("Print"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect pageRect(0, 0, printer.width(), printer.height());
    const double sx = GetScaleX(printer);
    const double sy = GetScaleY(printer);
    for (int page = 1; page <= kPages; ++page) {
        // A failed new page aborts the job and ends the painter, so nothing half-printed goes out
        // and false is returned.
        if (page > 1 && !printer.newPage()) {
            printer.abort();
            painter.end();
            return false;
        }
        // save and restore keep one page's painter state from leaking into the next.
        painter.save();
        if (m_drawPage)
            m_drawPage(page, painter, pageRect, sx, sy);
        painter.restore();
    }
    // The job's result is the result of ending the painter.
    return painter.end();
}

bool CPrintWnd::CaptureWindowToBmp(QWidget *window, const QString &path)
{
    if (!window)
        return false;
    // The width is rounded down to a multiple of four, so 1023 gives 1020; the grab then matches
    // the BMP rows exactly.
    const int width = window->width() / 4 * 4;
    const int height = window->height();
    if (width <= 0 || height <= 0)
        return false;
    QImage picture = window->grab(QRect(0, 0, width, height)).toImage();
    if (picture.size() != QSize(width, height)) // a scaled screen
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return WriteBmpFile(path, picture);
}

bool CPrintWnd::WriteBmpFile(const QString &path, const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rows are padded up to four bytes: a width of 5 gives 15 bytes, padded to 16.
    const int stride = (width * 3 + 3) / 4 * 4; // no padding for widths of multiples of 4
    QByteArray bytes(kPixelOffset + qsizetype(stride) * height, '\0');
    // Only the fields an uncompressed 24-bit file needs are set; the rest stay zero from the
    // buffer's fill.
    Put<quint16>(bytes, 0, 0x4D42);
    Put<quint32>(bytes, 2, quint32(bytes.size()));
    Put<quint32>(bytes, 10, kPixelOffset);
    Put<quint32>(bytes, 14, kInfoHeaderBytes);
    Put<qint32>(bytes, 18, width);
    Put<qint32>(bytes, 22, height); // positive: rows bottom-up
    Put<quint16>(bytes, 26, 1);
    Put<quint16>(bytes, 28, 24);
    // Source row y lands at row height-1-y, and each pixel's RGB order is reversed to the BGR that
    // BMP stores.
    for (int y = 0; y < height; ++y) {
        const uchar *source = rgb.constScanLine(y);
        char *row = bytes.data() + kPixelOffset + qsizetype(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = char(source[3 * x + 2]);
            row[3 * x + 1] = char(source[3 * x + 1]);
            row[3 * x + 2] = char(source[3 * x]);
        }
    }
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}
