// The report window and its printing on the offscreen platform: the picture
// grid, the placing beside the notes window, saving a picture, the map
// pictures it makes, and the printed PDF read back with poppler's tools.
#include "CommandOutput.h"
#include "FoundationTestEnv.h"
#include "LittleEndian.h"
#include "PeripheryTestUtil.h"
#include "ReportTestUtil.h"
#include "ToolsTestUtil.h"
#include "WaitFor.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/DlgPrintNotes.h"
#include "corvane/tools/PrintWnd.h"
#include "corvane/tools/ReportGrid.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/WndImg.h"
#include "kartu_api.h"
#include "uiskin/KvxButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// One word of `pdftotext -bbox`, in device pixels of a 600-dpi page.
struct PdfWord {
    QString text;
    // Each value is pdftotext's point coordinate times 600/72, so it compares directly with the
    // device pixels of a 600-dpi full-page printer; for example, 72 points becomes 600 pixels.
    double xMin, yMin, xMax, yMax;
};

// Runs pdftotext on the single page given as both first and last, reads the bounding-box HTML from
// standard output with errors discarded, and returns each word in document order. If the command
// fails, the output is empty and so is the result.
std::vector<PdfWord> PdfWords(const QString &pdf, int page)
{
    const QString html = QString::fromStdString(
        CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                      " " + ShellQuote(pdf.toStdString()) + " - 2>/dev/null"));
    // The pattern matches only tags whose four attributes come in this order with nothing else
    // between them; the captured text is raw HTML, not unescaped.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // About 8.333 device pixels per point.
    constexpr double kPixelsPerPoint = 600.0 / 72.0;
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble() * kPixelsPerPoint,
                         m.captured(2).toDouble() * kPixelsPerPoint,
                         m.captured(3).toDouble() * kPixelsPerPoint,
                         m.captured(4).toDouble() * kPixelsPerPoint});
    }
    return words;
}

// Returns the first exact match as a pointer into words, or nullptr. The pointer is valid only
// while that vector lives unchanged.
const PdfWord *FindWord(const std::vector<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Does no bounds check; each caller asserts the file size before reading header fields.
const uint8_t *Bytes(const QByteArray &bytes, int offset)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData()) + offset;
}

// Each channel may differ by at most 59. For example, (200, 30, 30) counts as red (255, 0, 0) with
// differences of 55, 30 and 30.
bool IsColour(QRgb pixel, QColor expected)
{
    return std::abs(qRed(pixel) - expected.red()) < 60 &&
           std::abs(qGreen(pixel) - expected.green()) < 60 &&
           std::abs(qBlue(pixel) - expected.blue()) < 60;
}

class ReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are placed before MAP_Initialize so that the map reads them.
        InitSettingsInProgramFolder(m_folders.ProgramFolder());
        // No tile address: the map draws without the network.
        qputenv("CORVANE_MAPTYPE_INI", (m_folders.Root() + "/no-tiles.ini").toUtf8());
        ASSERT_EQ(MAP_Initialize(), 0);
        // The save test expects the proposed file name to begin with "_ZH 12_", so the "../" here
        // must not survive as a step up out of the folder.
        std::snprintf(m_terminal.szText[2], 20, "../ZH 12");
        std::snprintf(m_terminal.szText[3], 20, "Meier");
    }

    // A report of one picture per colour, made (not shown).
    std::unique_ptr<CDlgGetPicture> MakeReport(const std::vector<QColor> &colours)
    {
        // The base paths are kept so that tests can match windows to pictures and check that
        // closing deletes the files.
        m_bases = WriteReportPictures(m_pictures.path(), colours);
        auto report = std::make_unique<CDlgGetPicture>();
        // All data is given before Create, and the tests read the layout straight after it.
        report->AddPictureFiles(m_bases);
        report->SetTerminalInfo(m_terminal);
        // The trailing 2 is what the save test expects at the end of the proposed name ("_2").
        report->SetVehicle("8.5400000", "47.3700000", "12.5 km/h", 2);
        report->Create();
        return report;
    }

    // A PDF printer of A4 at 600 dpi, the whole sheet printable.
    static void SetUpPdf(QPrinter &printer, const QString &path)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // With full page, coordinates start at the paper edge; A4 at 600 dpi is about 4960 pixels
        // wide, which the centring checks compare against printer.width().
        printer.setFullPage(true);
    }

    ScopedUserFolders m_folders;
    // Holds the picture files for one test; they are removed with the fixture if the report has
    // not already deleted them.
    QTemporaryDir m_pictures;
    QStringList m_bases;
    // Zero-initialised, so every text other than the two set in SetUp is empty.
    TerminalInfo m_terminal{};
};

TEST_F(ReportTest, PictureGridFollowsTheNumberOfPictures)
{
    struct Grid {
        int pictures, rows, columns;
    } grids[] = {{0, 1, 0}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2},
                 {5, 2, 3}, {6, 2, 3}, {7, 3, 3}, {9, 3, 3}};
    for (const Grid &g : grids) {
        SCOPED_TRACE(g.pictures);
        // Starting at -1 makes a call that leaves either output untouched fail.
        int rows = -1, columns = -1;
        GetGridSize(g.pictures, &rows, &columns);
        EXPECT_EQ(rows, g.rows);
        EXPECT_EQ(columns, g.columns);
    }

    for (const int n : {0, 4, 5, 9}) {
        SCOPED_TRACE(n);
        const auto report = MakeReport(std::vector<QColor>(size_t(n), Qt::red));
        const QRect area = report->GetPictureArea();
        std::vector<QRect> cells;
        // Visible windows are matched by index to m_bases, so the first n windows must be the
        // shown ones.
        for (int k = 0; k < CDlgGetPicture::kPictureWindows; ++k) {
            const CWndImg *window = report->GetPictureWindow(k);
            if (window->isHidden())
                continue;
            cells.push_back(window->geometry());
            EXPECT_TRUE(area.contains(window->geometry())) << k;
            EXPECT_EQ(window->GetImagePath(), m_bases[k] + ".bmp");
        }
        ASSERT_EQ(int(cells.size()), n) << "one window per picture, the rest hidden";
        // The map host sits 10 pixels below the picture area, even when the area is empty.
        EXPECT_EQ(report->GetMapHost()->y(), area.y() + area.height() + 10);
        if (n == 0) {
            EXPECT_EQ(area.height(), 0) << "no picture, no picture area";
        } else if (n == 4) {
            // QRect right() and bottom() are inclusive, so subtracting 1 gives the free gap: 4
            // pixels between neighbours, 2 from each cell.
            EXPECT_EQ(cells[1].left() - cells[0].right() - 1, 4) << "2 pixels off each cell";
            EXPECT_EQ(cells[2].top() - cells[0].bottom() - 1, 4);
            EXPECT_EQ(cells[3].right(), area.right());
            EXPECT_EQ(cells[3].bottom(), area.bottom());
        } else if (n == 5) {
            // With 5 pictures in 2 rows of 3, indices 3 and 4 form the second row, so index 4 lies
            // under index 1.
            EXPECT_EQ(cells[4].left(), cells[1].left()) << "row 2, column 2; the sixth cell empty";
            EXPECT_EQ(cells[4].top(), cells[3].top());
            EXPECT_GT(cells[3].top(), cells[2].bottom());
        } else {
            // With 9 pictures in 3 rows of 3, the last cell ends at the area's bottom right
            // corner.
            EXPECT_EQ(cells[8].bottomRight(), area.bottomRight());
        }
    }
}

TEST_F(ReportTest, WindowsStandSideBySideOnHalfTheDesktop)
{
    const auto report = MakeReport({Qt::red});
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(desktop.width(), 2 * CDlgGetPicture::kWidth) << "the offscreen screen is small";
    const QRect notes = report->GetNotesWindow()->geometry();
    EXPECT_EQ(report->width(), desktop.width() / 2);
    // The pair is centred: a 1001-pixel desktop gives a report 500 wide at desktop.x() + (1001 -
    // 1000) / 2, which is the same x after integer division.
    EXPECT_EQ(report->x(), desktop.x() + (desktop.width() - 2 * report->width()) / 2);
    // The notes window takes the same size directly to the right of the report.
    EXPECT_EQ(notes, report->geometry().translated(report->width(), 0));
    EXPECT_GE(report->y(), desktop.y());
    EXPECT_EQ(report->minimumSize(), report->maximumSize()) << "no size change once placed";
}

// The printing note is long beside the widened button on half a small desktop:
// it must show whole, clear of the button and of the map.
TEST_F(ReportTest, PrintingNoteShowsWholeBesideTheCentreButton)
{
    const auto report = MakeReport({Qt::red});
    const QLabel *note = report->GetNoteLabel();
    ASSERT_GT(note->text().size(), 40) << "the English note";
    const QRect button = report->GetCenterButton()->geometry();
    EXPECT_FALSE(note->geometry().intersects(button));
    EXPECT_FALSE(note->geometry().intersects(report->GetMapHost()->geometry()));
    EXPECT_TRUE(report->rect().contains(note->geometry()));
    EXPECT_EQ(note->geometry().bottom(), button.bottom());
    // Word wrapping at the label's width with a 10000-pixel height limit gives the height the text
    // really needs.
    const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, note->width(), 10000),
                                                          Qt::TextWordWrap, note->text());
    EXPECT_LE(needed.width(), note->width());
    EXPECT_LE(needed.height(), note->height());
}

TEST_F(ReportTest, SaveAsCopiesThePictureOfTheChosenExtension)
{
    const auto report = MakeReport({Qt::red, Qt::green});
    report->show();
    QTest::mouseClick(report->GetPictureWindow(1), Qt::LeftButton);
    // The click is delivered as a posted event, so the selection only changes once events are
    // processed.
    QCoreApplication::processEvents(); // the click is posted
    EXPECT_EQ(report->GetSelectedPicture(), 1);
    EXPECT_EQ(report->GetNotesWindow()->GetPicturePath(), m_bases[1] + ".bmp");

    QTemporaryDir out;
    // The upper-case .BMP suffix shows that an existing file is overwritten and that the suffix is
    // matched regardless of case.
    WriteTextFile(out.path() + "/old.BMP", "an older file");
    struct Case {
        const char *name;
        const char *copied; // the capture's extension, none for no copy
        int message;        // the text the user is told why not
    } cases[] = {{"old.BMP", ".bmp", 0},
                 {"new.jpg", ".jpg", 0},
                 {"other.png", nullptr, 11122},
                 {"no suffix", nullptr, 11122},
                 {"gone/new.jpg", nullptr, 11123}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString proposed, told;
        const QString target = out.path() + '/' + c.name;
        // The chooser stands in for the file dialog: it records the proposed name and answers with
        // this case's target.
        report->SetSavePathChooser([&](const QString &name) {
            proposed = name;
            return target;
        });
        // The message box is answered only when one is expected, and its text is captured into
        // told.
        if (c.message)
            AnswerNextMessage(&told);
        report->GetNotesWindow()->GetSaveButton()->click();
        const QString name = QFileInfo(proposed).fileName();
        EXPECT_TRUE(name.startsWith("_ZH 12_")) << proposed.toStdString();
        EXPECT_TRUE(name.endsWith("_2")) << proposed.toStdString();
        EXPECT_TRUE(QFileInfo(proposed).isAbsolute()) << "never the working folder";
        if (c.copied)
            EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(m_bases[1] + c.copied));
        else
            EXPECT_FALSE(QFileInfo::exists(target));
        // When no message is expected, told must stay empty.
        EXPECT_EQ(told, c.message ? LangText(c.message) : QString());
    }
}

TEST_F(ReportTest, WithoutAPrinterTheReportGoesToAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up";
    QTemporaryDir out;
    // The output folder ends with a separator.
    CSetting::GetInstance()->SetOutputFolder(out.path() + '/');
    const auto report = MakeReport({Qt::red});
    report->show();
    QString told;
    bool toFile = false;
    // The first modal must be the box telling that no printer exists; answering IDOK arms a second
    // handler for the print dialog, which is accepted after its print-to-file option is read,
    // while any other modal is rejected.
    WhenModal([&](QWidget *box) {
        told = MessageText(box);
        static_cast<QDialog *>(box)->done(IDOK);
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            if (!dialog) {
                static_cast<QDialog *>(modal)->reject();
                return;
            }
            toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            dialog->accept(); // as it comes up
        });
    });
    report->GetNotesWindow()->OnPrint();
    EXPECT_EQ(told, LangText(11121));
    EXPECT_TRUE(toFile);
    const QStringList pdfs = QDir(out.path()).entryList({"report_*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << "printed to a PDF file in the output folder";
    // More than 1000 bytes rules out an empty or header-only PDF.
    EXPECT_GT(QFileInfo(out.path() + '/' + pdfs[0]).size(), 1000);
}

TEST_F(ReportTest, EachPrintKeepsOnlyItsMapPictureAndClosingRemovesAll)
{
    const auto report = MakeReport({Qt::red, Qt::green, Qt::blue});
    report->show();
    // A width of 803 checks the cut to 800, the largest multiple of 4 not above it.
    report->GetMapHost()->resize(803, 120);
    // The vehicle is placed once the map has loaded.
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return report->GetMap().GetVehicleId() != -1;
        },
        std::chrono::seconds(20)));
    QTemporaryDir out;
    QStringList maps;
    // Two prints check that the second replaces the first print's map picture.
    for (int i = 0; i < 2; ++i) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, out.path() + QString("/report%1.pdf").arg(i));
        report->GetNotesWindow()->OnPrint(&printer);
        maps << report->GetMapPicturePath();
        ASSERT_TRUE(QFileInfo::exists(maps.last()));
    }
    EXPECT_FALSE(QFileInfo::exists(maps[0])) << "the previous map picture is deleted";
    const QByteArray bmp = ReadWholeFile(maps[1]);
    ASSERT_GE(bmp.size(), 54);
    // The BMP header keeps the width at offset 18, the height at 22 and the file size at 2: 800 ×
    // 120 × 3 + 54 = 288054 bytes, with no padding because 2400-byte rows are already a multiple
    // of 4.
    EXPECT_EQ(GetLe32(Bytes(bmp, 18)), 800u) << "the width cut to a multiple of 4";
    EXPECT_EQ(GetLe32(Bytes(bmp, 22)), 120u);
    EXPECT_EQ(GetLe32(Bytes(bmp, 2)), 800u * 120 * 3 + 54);
    EXPECT_EQ(bmp.size(), 800 * 120 * 3 + 54);
    // What the map shows: its ground, and the chosen vehicle in the middle,
    // where the map is centred.
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(bmp, "BMP"));
    EXPECT_TRUE(IsColour(picture.pixel(3, 3), QColor(242, 242, 238)));
    int vehicle = 0;
    // This counts exact vehicle-colour pixels in a 28 by 28 square around the centre (400, 60);
    // more than 50 of the 784 pixels must match.
    for (int y = 60 - 14; y < 60 + 14; ++y)
        for (int x = 400 - 14; x < 400 + 14; ++x)
            vehicle += picture.pixel(x, y) == QColor(20, 90, 200).rgb();
    EXPECT_GT(vehicle, 50) << "no vehicle in the map's middle";

    // Closing deletes the map picture and both files of every capture, and hides the notes window.
    report->close();
    EXPECT_TRUE(report->GetMapPicturePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(maps[1]));
    for (const QString &base : m_bases) {
        EXPECT_FALSE(QFileInfo::exists(base + ".bmp")) << base.toStdString();
        EXPECT_FALSE(QFileInfo::exists(base + ".jpg")) << base.toStdString();
    }
    EXPECT_FALSE(report->GetNotesWindow()->isVisible());
}

TEST_F(ReportTest, PrintsWithoutPicturesOrANotesPictureWidth)
{
    // Both sizes divide: no picture area and no notes picture instead.
    const auto report = MakeReport({});
    report->show();
    // A notes picture of width 0 must not stop the print.
    report->GetNotesWindow()->GetPictureWindow()->resize(0, 200);
    QTemporaryDir out;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, out.path() + "/empty.pdf");
    report->GetNotesWindow()->OnPrint(&printer);
    EXPECT_EQ(report->GetPictureArea().height(), 0);
    EXPECT_GT(QFileInfo(out.path() + "/empty.pdf").size(), 0);
}

TEST_F(ReportTest, BmpIsBottomUpBgrWithoutRowPadding)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int x = 0; x < 4; ++x)
        picture.setPixelColor(x, 1, QColor(0, 0, 255));
    QTemporaryDir out;
    const QString path = out.path() + "/p.bmp";
    ASSERT_TRUE(CPrintWnd::WriteBmpFile(path, picture));
    const QByteArray bmp = ReadWholeFile(path);
    // A 24-bit row of 4 pixels takes 12 bytes, so the file is the 54-byte header plus 2 rows.
    ASSERT_EQ(bmp.size(), 54 + 4 * 2 * 3);
    EXPECT_EQ(bmp.left(2), "BM");
    // Offset 10 holds the pixel data start, 14 the info header size (40) and 28 the bits per
    // pixel.
    EXPECT_EQ(GetLe32(Bytes(bmp, 10)), 54u);
    EXPECT_EQ(GetLe32(Bytes(bmp, 14)), 40u);
    EXPECT_EQ(GetLe16(Bytes(bmp, 28)), 24u);
    // Rows are stored bottom up as B, G, R, so the first pixel is the blue bottom row.
    EXPECT_EQ(bmp.mid(54, 3), QByteArray("\xFF\x00\x00", 3)) << "the bottom row first, blue";
    // Byte 54 + 12 starts the second stored row, which is the red top row.
    EXPECT_EQ(bmp.mid(54 + 12, 3), QByteArray("\x00\x00\xFF", 3));
    // Writing fails when the folder does not exist.
    EXPECT_FALSE(CPrintWnd::WriteBmpFile(out.path() + "/none/p.bmp", picture));
}

TEST_F(ReportTest, PdfAt600DpiHasTheReportAndTheNotesPage)
{
    if (CommandOutput("pdfinfo -v 2>&1").empty())
        GTEST_SKIP() << "no poppler-utils";
    const auto report = MakeReport({Qt::red, Qt::green, Qt::blue});
    report->show();
    // At 96 dpi a screen pixel prints as 600 / 96 = 6.25 device pixels; so 78 gives 487.5 and 60
    // gives 375.
    ASSERT_EQ(report->logicalDpiX(), 96);
    report->GetNotesWindow()->GetNotesEdit()->setPlainText("Left lane\nBrake test");
    QTemporaryDir out;
    const QString pdf = out.path() + "/report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, pdf);
    report->GetNotesWindow()->OnPrint(&printer);
    KeepToolsArtifact(pdf, "report.pdf");

    const QString info =
        QString::fromStdString(CommandOutput("pdfinfo " + ShellQuote(pdf.toStdString())));
    EXPECT_TRUE(info.contains(QRegularExpression("\\nPages: +2\\n"))) << info.toStdString();
    const std::vector<PdfWord> words = PdfWords(pdf, 1);
    const PdfWord *first = FindWord(words, "Driving");
    const PdfWord *last = FindWord(words, "report");
    const PdfWord *driver = FindWord(words, "Driver");
    const PdfWord *speed = FindWord(words, "Speed");
    ASSERT_TRUE(first && last && driver && speed);
    // The full-page A4 width in device pixels, about 4960.
    const double pageWidth = printer.width();
    EXPECT_NEAR((first->xMin + last->xMax) / 2, pageWidth / 2, 8) << "the title centred";
    EXPECT_NEAR(first->yMin, 375, 30) << "the title starts 60 screen pixels down";
    EXPECT_NEAR(driver->xMin, 487, 8) << "78 screen pixels at 6.25";
    EXPECT_NEAR(speed->xMin, pageWidth / 2, 8);
    const std::vector<PdfWord> notes = PdfWords(pdf, 2);
    for (const char *text : {"Report", "notes", "Left", "lane", "Brake", "test"})
        EXPECT_TRUE(FindWord(notes, text)) << text;
    ASSERT_TRUE(FindWord(notes, "Left") && FindWord(notes, "Brake"));
    EXPECT_NEAR(FindWord(notes, "Left")->xMin, 487, 8);
    // The two notes lines print one below the other, not overlapping.
    EXPECT_LT(FindWord(notes, "Left")->yMax, FindWord(notes, "Brake")->yMin);

    // Page 1 at 60 dpi: the first cell red from its top left, the grid 2 x 2
    // with the fourth cell black.
    const QString png = out.path() + "/page";
    // At 60 dpi the page is a tenth of 600 dpi, so the 487-pixel left edge becomes about 49.
    CommandOutput("pdftoppm -r 60 -f 1 -l 1 -singlefile -png " + ShellQuote(pdf.toStdString()) +
                  " " + ShellQuote(png.toStdString()));
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    const int left = 49; // 487 device pixels
    int top = 0;
    // Scans down a column just inside the left edge until the first cell's red begins.
    while (top < page.height() && !IsColour(page.pixel(left + 5, top), Qt::red))
        ++top;
    ASSERT_LT(top, page.height());
    int right = left + 5, bottom = top;
    // Walks right along a row 2 pixels below the top, then down the column, to find where the red
    // cell ends.
    while (IsColour(page.pixel(right + 1, top + 2), Qt::red))
        ++right;
    while (IsColour(page.pixel(left + 5, bottom + 1), Qt::red))
        ++bottom;
    const int width = right - left, height = bottom - top;
    // Two cells of this width must fill the page width less a margin on each side, within 4
    // pixels.
    EXPECT_NEAR(width * 2, page.width() - 2 * left, 4) << "two columns across the area";
    // Gives the centre pixel of a cell, stepping width + 1 per column and height + 1 per row.
    const auto centre = [&](int column, int row) {
        return page.pixel(left + column * (width + 1) + width / 2,
                          top + row * (height + 1) + height / 2);
    };
    EXPECT_TRUE(IsColour(centre(1, 0), Qt::green));
    EXPECT_TRUE(IsColour(centre(0, 1), Qt::blue));
    // With 3 pictures in a 2 by 2 grid, the empty fourth cell prints black.
    EXPECT_TRUE(IsColour(centre(1, 1), Qt::black)) << "the fourth cell";
}

TEST_F(ReportTest, PrintedTitlesAndNotesKeepTheirSizeAtAnyResolution)
{
    if (CommandOutput("pdfinfo -v 2>&1").empty())
        GTEST_SKIP() << "no poppler-utils";
    const auto report = MakeReport({Qt::red});
    report->show();
    report->GetNotesWindow()->GetNotesEdit()->setPlainText("Left lane");
    QTemporaryDir out;
    // Word heights in points: a 9.6-point title and 6-point notes.
    const auto pointsHigh = [](const PdfWord *word) {
        // Multiplying by 72/600 undoes PdfWords' conversion, giving pdftotext's height in points;
        // a missing word gives 0, which fails the checks below.
        return word ? (word->yMax - word->yMin) * 72.0 / 600.0 : 0.0;
    };
    for (int dpi : {600, 1200}) {
        SCOPED_TRACE(dpi);
        const QString pdf = out.path() + QString("/report%1.pdf").arg(dpi);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, pdf);
        // This overrides SetUpPdf's 600 dpi; the heights in points must come out the same at both
        // resolutions.
        printer.setResolution(dpi);
        report->GetNotesWindow()->OnPrint(&printer);
        const std::vector<PdfWord> page1 = PdfWords(pdf, 1), page2 = PdfWords(pdf, 2);
        const double titles[] = {pointsHigh(FindWord(page1, "Driving")),
                                 pointsHigh(FindWord(page2, "Report"))};
        const double note = pointsHigh(FindWord(page2, "Left"));
        for (double title : titles) {
            EXPECT_GT(title, 9.6) << "a 9.6-point line is a little higher than 9.6 points";
            // The upper bound is 9.6 × 1.4 = 13.44 points; the title-to-note ratio must be close
            // to 1.6.
            EXPECT_LT(title, 9.6 * 1.4);
            EXPECT_NEAR(title / note, 9.6 / 6.0, 0.1);
        }
        EXPECT_GT(note, 6.0);
        EXPECT_LT(note, 6.0 * 1.4);
    }
}

} // namespace
