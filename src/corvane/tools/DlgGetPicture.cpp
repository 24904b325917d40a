/*
 * Builds and runs the report window. OnInitDialog creates the labels, the center button, a map
 * host widget, one picture window per capture and the notes window, then places the report and the
 * notes side by side and lays out the children. A 500 ms timer waits for the map to finish
 * loading, then shows the vehicle once and centers the map on it. Picture clicks arrive as a
 * custom event that carries the index, and they select the picture shown in the notes window.
 * Printing captures the map host to a temporary BMP and prints through the print window, whose
 * page callback is DrawPage; CloseReport frees the map and deletes the capture and map files, and
 * it does so only once.
 */
#include "corvane/tools/DlgGetPicture.h"

#include "corvane/engine/GMapFunctions.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TempFile.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/UniquePath.h"
#include "corvane/tools/DlgPrintNotes.h"
#include "corvane/tools/PrintWnd.h"
#include "corvane/tools/ReportGrid.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/PrivateMessages.h"
#include "corvane/widgets/WndImg.h"
#include "uiskin/KvxButton.h"
#include "uiskin/WndMessageEvent.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace
{

constexpr int kTitleTextId = 11105;
constexpr int kCenterTextId = 11109;
constexpr int kPrintNoteTextId = 11110;
constexpr int kDriverTextId = 11111;
constexpr int kSpeedTextId = 11112;
constexpr int kWrongSuffixTextId = 11122;
constexpr int kNotSavedTextId = 11123;
constexpr int kMapZoom = 16;
constexpr int kVehicleId = 1;
constexpr int kTimerMs = 500;
constexpr int kPlateSlot = 2;
constexpr int kDriverSlot = 3;

// The height of the picture area of a given width: a row of cells of a
// fixed shape per `count`; none without columns.
int PictureAreaHeight(int width, int columns, int count, int shapeHeight)
{
    // No columns (no pictures) or no width gives an empty area rather than a division by zero.
    if (columns <= 0 || width <= 0)
        return 0;
    // The integer maths runs left to right and truncates at each step: width 540, 3 columns, shape
    // 120 and count 3 give 540/3 = 180, 180*120/352 = 61, times 3 = 183.
    return width / columns * shapeHeight / 352 * count;
}

// Shows the wait cursor while it lives.
struct WaitCursor {
    // The cursor is restored on every exit from the enclosing scope, early returns included.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

CDlgGetPicture::CDlgGetPicture(QWidget *parent) : CDlgPopupBase(parent)
{
    setObjectName(QStringLiteral("report"));
    resize(kWidth, kHeight);
    m_vehicleTimer.setInterval(kTimerMs);
    connect(&m_vehicleTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    // The default chooser is a save dialog whose parent is the notes window when it exists and the
    // report otherwise; SetSavePathChooser replaces it.
    m_chooseSavePath = [this](const QString &defaultPath) {
        const QFileInfo proposed(defaultPath);
        QFileDialog dialog(m_pNotes ? static_cast<QWidget *>(m_pNotes) : this, QString(),
                           proposed.path(), QStringLiteral("JPG File (*.jpg);;BMP File(*.bmp)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets ".jpg", so SavePicture's extension check accepts
        // it.
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(proposed.fileName());
        // Cancel, or no file chosen, returns an empty string, which SavePicture takes as
        // cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

CDlgGetPicture::~CDlgGetPicture()
{
    // CloseReport checks m_bClosed, so it does nothing here after done() has already run it.
    CloseReport();
}

void CDlgGetPicture::AddPictureFiles(const QStringList &basePaths)
{
    // Paths are appended. CreatePictureWindows reads this list only once, in OnInitDialog, to set
    // the window images, so the list must be filled before then.
    m_pictures.append(basePaths);
}

void CDlgGetPicture::SetVehicle(const QString &longitude, const QString &latitude,
                                const QString &speed, int direction)
{
    m_strLongitude = longitude;
    m_strLatitude = latitude;
    m_strSpeed = speed;
    m_nDirection = direction;
}

BOOL CDlgGetPicture::OnInitDialog()
{
    m_pCenter = new CKvxTextButton(this);
    m_pCenter->setObjectName(QStringLiteral("centerButton"));
    m_pNote = new QLabel(this);
    m_pSpeed = new QLabel(this);
    m_pDriver = new QLabel(this);
    m_pMapHost = new QWidget(this);
    m_pMapHost->setObjectName(QStringLiteral("mapHost"));
    CDlgPopupBase::OnInitDialog();
    setWindowFlag(Qt::Tool, true); // no taskbar button

    InitMap();
    SetTitle(LangText(kTitleTextId));
    m_pCenter->SetImages();
    m_pCenter->setAutoDefault(false);
    m_pCenter->SetText(LangText(kCenterTextId));
    // The skin's button is made for short texts.
    const int textWidth = m_pCenter->fontMetrics().horizontalAdvance(LangText(kCenterTextId)) + 24;
    m_pCenter->resize(std::max(m_pCenter->width(), textWidth), m_pCenter->height());
    connect(m_pCenter, &QAbstractButton::clicked, this, [this] { OnCenterVehicle(); });
    m_pNote->setText(LangText(kPrintNoteTextId));
    m_pNote->setWordWrap(true);
    m_pSpeed->setText(LangText(kSpeedTextId) + QLatin1Char(' ') + m_strSpeed);
    // The slot's byte size is passed as the length limit for the library text.
    m_pDriver->setText(LangText(kDriverTextId) + FromLibraryText(m_terminal.szText[kDriverSlot],
                                                                 int(sizeof m_terminal.szText[0])));
    m_pSpeed->adjustSize();
    m_pDriver->adjustSize();

    // The print window calls DrawPage for each page; PrintReport does nothing while this pointer
    // is null.
    m_pPrintWnd = std::make_unique<CPrintWnd>(
        this, [this](int page, QPainter &painter, const QRect &rect, double sx, double sy) {
            DrawPage(page, painter, rect, sx, sy);
        });
    CreatePictureWindows();

    // The notes window must exist before OnPictureClick, so that the first picture reaches it, and
    // before PlaceWindows, which dereferences it without a check.
    m_pNotes = new CDlgPrintNotes(this);
    m_pNotes->Create();
    // Selects the first capture; with no pictures the call returns early and m_nSelected stays 0.
    OnPictureClick(0);
    PlaceWindows();
    // Comes after PlaceWindows because setFixedSize changes the size the layout is computed
    // against.
    RecalcLayout();
    return TRUE;
}

void CDlgGetPicture::InitMap()
{
    int type = 0, zoom = 0;
    QString page, longitude, latitude;
    CSetting::GetInstance()->GetMapStart(type, page, longitude, latitude, zoom);
    // Each coordinate falls back on its own, so a given longitude can be paired with the stored
    // latitude.
    if (m_strLongitude.isEmpty())
        m_strLongitude = longitude;
    if (m_strLatitude.isEmpty())
        m_strLatitude = latitude;
    // winId() gives the map host a native window for the map. If InitMap fails, the page address
    // is not set and the timer never starts, so the vehicle is never shown.
    if (!m_map.InitMap(type, static_cast<uintptr_t>(m_pMapHost->winId()), kMapZoom, m_strLongitude,
                       m_strLatitude, GetMapTypeList()))
        return;
    m_map.SetPageAddress(page);
    m_vehicleTimer.start();
}

void CDlgGetPicture::CreatePictureWindows()
{
    // All kPictureWindows windows are created and the extra ones hidden. Clicks and double clicks
    // go to this dialog as WM_REPORT_PICTURE, and event() takes the picture index from the event's
    // WParam.
    for (int i = 0; i < kPictureWindows; ++i) {
        auto *window = new CWndImg(this);
        window->setObjectName(QStringLiteral("picture%1").arg(i));
        window->SetIndex(i);
        window->SetClickTarget(this, WM_REPORT_PICTURE);
        window->SetDblClickTarget(this, WM_REPORT_PICTURE);
        if (i < m_pictures.size())
            window->SetImagePath(m_pictures[i] + QStringLiteral(".bmp"));
        window->setVisible(i < m_pictures.size());
        m_pictureWindows[size_t(i)] = window;
    }
}

void CDlgGetPicture::PlaceWindows()
{
    // Before the dialog is shown it may have no screen, so the primary screen is used.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->availableGeometry();
    int width = kWidth;
    // On a desktop 1024 wide, 1024 < 1120, so each window gets width 512 and the pair fills the
    // width exactly.
    if (desktop.width() < 2 * width)
        width = desktop.width() / 2;
    // Kept on the desktop: a title bar out of reach could not be used.
    const int height = std::min(kHeight, desktop.height());
    // The pair is centered: the report sits at x and the notes window directly to its right at x +
    // width, with the same size.
    const int x = desktop.left() + (desktop.width() - 2 * width) / 2;
    const int y = desktop.top() + (desktop.height() - height) / 2;
    setFixedSize(width, height);
    move(x, y);
    m_pNotes->setGeometry(x + width, y, width, height);
    // Neither window can be moved, so the two stay joined.
    SetMovable(false);
    m_pNotes->SetMovable(false);
}

QWidget *CDlgGetPicture::GetCenterButton() const
{
    return m_pCenter;
}

void CDlgGetPicture::OnPopupSize(int, int, int)
{
    RecalcLayout();
}

void CDlgGetPicture::RecalcLayout()
{
    // Layout requests that come before OnInitDialog has created the children are ignored.
    if (!m_pMapHost)
        return;
    const int right = width();
    const int bottom = height();
    m_pDriver->move(10, 30);
    m_pSpeed->move(right / 2, 30);
    const QSize button = m_pCenter->size();
    const int buttonTop = bottom - 30 - button.height();
    // The button sits at the bottom right, 10 from the right edge and 30 from the bottom.
    m_pCenter->move(right - 10 - button.width(), buttonTop);
    // The note wraps rather than running under the button; a second line
    // takes the room above the button's line, towards the map.
    const int noteWidth = std::max(0, m_pCenter->x() - 20);
    const int noteHeight = std::max(button.height(), m_pNote->heightForWidth(noteWidth));
    // The note's bottom lines up with the button's bottom, so a taller wrapped note grows upwards;
    // with the button at x 440 the note is 420 wide.
    m_pNote->setGeometry(10, buttonTop + button.height() - noteHeight, noteWidth, noteHeight);

    int rows = 0, columns = 0;
    GetGridSize(int(m_pictures.size()), &rows, &columns);
    // The pictures start 10 below the driver label, which sits at y 30.
    const int top = 30 + m_pDriver->height() + 10;
    const int width = right - 20;
    m_pictureArea = QRect(10, top, width, PictureAreaHeight(width, columns, columns, 120));
    ArrangePictures(rows, columns);

    const int mapTop = top + m_pictureArea.height() + 10;
    // The map takes the height between the pictures and 30 above the button, clamped to 0 when the
    // window is too small.
    m_pMapHost->setGeometry(10, mapTop, std::max(0, width), std::max(0, buttonTop - 30 - mapTop));
    m_map.MoveWnd();
}

void CDlgGetPicture::ArrangePictures(int rows, int columns)
{
    // Pictures beyond the grid's capacity stay hidden. Cells fill row by row, so with 3 columns
    // index 4 lands in row 1, column 1.
    const int used = std::min<int>(int(m_pictures.size()), rows * columns);
    for (int k = 0; k < kPictureWindows; ++k) {
        CWndImg *window = m_pictureWindows[size_t(k)];
        if (k >= used) {
            window->hide();
            continue;
        }
        window->setGeometry(GridCell(m_pictureArea, rows, columns, k / columns, k % columns, 2));
        window->show();
    }
}

bool CDlgGetPicture::event(QEvent *event)
{
    if (event->type() == QEvent::Type(WM_REPORT_PICTURE)) {
        // Consumed here, so the base class never sees the custom event.
        OnPictureClick(int(static_cast<CWndMessageEvent *>(event)->WParam()));
        return true;
    }
    return CDlgPopupBase::event(event);
}

void CDlgGetPicture::showEvent(QShowEvent *event)
{
    CDlgPopupBase::showEvent(event);
    // Once the report is closed, showing it again does not bring the notes window back.
    if (m_pNotes && !m_bClosed)
        m_pNotes->show();
}

void CDlgGetPicture::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is swallowed so that it never reaches the base dialog's key handling.
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape goes through close() instead of the base key handling.
        close();
        return;
    default:
        CDlgPopupBase::keyPressEvent(event);
    }
}

void CDlgGetPicture::OnTimer()
{
    // Polls until the map has loaded, then stops the timer, so the vehicle is placed only once.
    if (!m_map.IsLoadComplete())
        return;
    const QString plate =
        FromLibraryText(m_terminal.szText[kPlateSlot], int(sizeof m_terminal.szText[0]));
    const QString driver =
        FromLibraryText(m_terminal.szText[kDriverSlot], int(sizeof m_terminal.szText[0]));
    m_map.ShowVehicle(kVehicleId, plate, m_strLongitude, m_strLatitude, m_strSpeed, driver,
                      m_nDirection);
    OnCenterVehicle();
    m_vehicleTimer.stop();
}

void CDlgGetPicture::OnCenterVehicle()
{
    // An empty coordinate leaves the map where it is.
    if (!m_strLongitude.isEmpty() && !m_strLatitude.isEmpty())
        m_map.SetCenter(m_strLongitude, m_strLatitude);
}

void CDlgGetPicture::OnPictureClick(int index)
{
    // An out-of-range index leaves the selection unchanged.
    if (index < 0 || index >= m_pictures.size())
        return;
    m_nSelected = index;
    if (m_pNotes)
        m_pNotes->SetPicture(m_pictures[index] + QStringLiteral(".bmp"));
}

void CDlgGetPicture::PrintReport(QPrinter *printer)
{
    if (!m_pPrintWnd)
        return;
    const WaitCursor wait;
    const QString path = MakeTempFilePath(QStringLiteral("roadlens"), QStringLiteral(".bmp"));
    // Without a temporary path the capture is skipped, but the previous map picture is still
    // deleted and the stored path cleared.
    if (!path.isEmpty())
        CPrintWnd::CaptureWindowToBmp(m_pMapHost, path);
    SetMapPicture(path);
    // A null printer uses the print window's no-argument Print.
    if (printer)
        m_pPrintWnd->Print(*printer);
    else
        m_pPrintWnd->Print();
}

void CDlgGetPicture::SetMapPicture(const QString &path)
{
    // Only one map picture exists at a time: the old file is deleted before the new path is
    // stored.
    if (!m_strMapPicture.isEmpty())
        QFile::remove(m_strMapPicture);
    m_strMapPicture = path;
}

QString CDlgGetPicture::DefaultPictureName() const
{
    const QDateTime now = QDateTime::currentDateTime();
    // The picture number in the name is 1-based.
    const QString number = QString::number(m_nSelected + 1);
    const QString plate = ToFileNameComponent(
        FromLibraryText(m_terminal.szText[kPlateSlot], int(sizeof m_terminal.szText[0])));
    if (!plate.isEmpty())
        return plate + now.toString(QStringLiteral("_yyyyMMdd_HHmmss_")) + number;
    // Without a plate the name is the time alone, with dashes instead of colons, which file names
    // on Windows cannot contain.
    return now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss_")) + number;
}

void CDlgGetPicture::SavePicture()
{
    // Does nothing when the selection is not a valid picture index.
    if (m_nSelected < 0 || m_nSelected >= m_pictures.size())
        return;
    // Without a folder of its own the dialog would open in the process's
    // working folder.
    const QString folder = QFileInfo(m_strSaveFolder).isDir() ? m_strSaveFolder : QDir::homePath();
    const QString target = m_chooseSavePath(QDir(folder).filePath(DefaultPictureName()));
    if (target.isEmpty())
        return;
    QWidget *owner = m_pNotes ? static_cast<QWidget *>(m_pNotes) : this;
    // Lower-cased, so ".JPG" and ".BMP" are accepted as well.
    const QString extension = QFileInfo(target).suffix().toLower();
    if (extension != QLatin1String("jpg") && extension != QLatin1String("bmp")) {
        // The captures exist as JPEG and BMP only.
        ShowMessageTip(LangText(kWrongSuffixTextId), MB_OK, owner);
        return;
    }
    // The chosen extension picks the source format: base + ".jpg" or base + ".bmp".
    const QString source = m_pictures[m_nSelected] + QLatin1Char('.') + extension;
    // Saving a file onto itself returns before the removal below would delete the source.
    if (QFileInfo(source) == QFileInfo(target))
        return;
    if (QFileInfo::exists(target))
        QFile::remove(target); // the save dialog asked before replacing it
    // QFile::copy does not overwrite an existing file, which is why the target is removed first.
    if (!QFileInfo::exists(source) || !QFile::copy(source, target)) {
        ShowMessageTip(LangText(kNotSavedTextId), MB_OK, owner);
        return;
    }
    // The next Save-as opens in the folder just saved into.
    m_strSaveFolder = QFileInfo(target).absolutePath();
}

void CDlgGetPicture::DrawPage(int page, QPainter &painter, const QRect &pageRect, double sx,
                              double sy)
{
    // Page 1 is the report; any other page number draws the notes page.
    if (page != 1) {
        if (m_pNotes)
            m_pNotes->DrawNotesPage(painter, pageRect, sx, sy);
        return;
    }
    // The page layout is given in fixed units scaled by sx and sy to device pixels.
    const int margin = ToDevicePixels(78, sx);
    const int gap = ToDevicePixels(10, sy);
    int y = pageRect.top() + ToDevicePixels(60, sy);
    CDlgPrintNotes::DrawTitle(painter, pageRect, &y, LangText(kTitleTextId));
    y += 2 * gap;
    const int ascent = painter.fontMetrics().ascent();
    painter.drawText(pageRect.left() + margin, y + ascent, m_pDriver->text());
    painter.drawText(pageRect.left() + pageRect.width() / 2, y + ascent, m_pSpeed->text());
    // y moves down by the on-screen height of the driver label, scaled vertically, plus a gap.
    y = int(sy * m_pDriver->height()) + y + gap;

    int rows = 0, columns = 0;
    GetGridSize(int(m_pictures.size()), &rows, &columns);
    const int left = pageRect.left() + margin;
    const int width = pageRect.left() + pageRect.width() - margin - left;
    const QRect area(left, y, width, PictureAreaHeight(width, columns, rows, 240));
    DrawPictures(painter, area, rows, columns, sx);

    y = area.top() + area.height() + gap;
    // The map picture is stretched to the text width and to the on-screen height of the map host,
    // scaled by sy.
    DrawBitmapFileStretched(painter, m_strMapPicture, left, y, left + width,
                            y + int(sy * m_pMapHost->height()));
}

void CDlgGetPicture::DrawPictures(QPainter &painter, const QRect &area, int rows, int columns,
                                  double sx)
{
    // Nothing is drawn for an empty grid, or when the cells would come out less than one pixel
    // wide or high.
    if (rows <= 0 || columns <= 0 || area.width() / columns == 0 || area.height() / rows == 0)
        return;
    const int gap = ToDevicePixels(2, sx);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const QRect cell = GridCell(area, rows, columns, i, j, gap);
            const int k = i * columns + j;
            // Cells past the last picture are filled black.
            if (k < m_pictures.size())
                DrawBitmapFileStretched(painter, m_pictures[k] + QStringLiteral(".bmp"),
                                        cell.left(), cell.top(), cell.left() + cell.width(),
                                        cell.top() + cell.height());
            else
                painter.fillRect(cell, Qt::black);
        }
    }
}

void CDlgGetPicture::done(int result)
{
    // The report is torn down before the base class finishes the dialog.
    CloseReport();
    CDlgPopupBase::done(result);
}

void CDlgGetPicture::CloseReport()
{
    // Runs only once: the destructor and done() both call it.
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_vehicleTimer.stop();
    m_map.FreeMap();
    if (m_pNotes)
        m_pNotes->hide();
    // Both formats of every capture handed in are deleted, so the caller's files do not outlive
    // the report.
    for (const QString &base : m_pictures) {
        QFile::remove(base + QStringLiteral(".bmp"));
        QFile::remove(base + QStringLiteral(".jpg"));
    }
    // Deletes the last map picture and clears its path.
    SetMapPicture(QString());
}
