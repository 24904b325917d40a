// The program on screens of several sizes and scale factors, in both
// languages: the File tab, the Video tab and the clip conversion window are
// saved to the build folder's "screenshots" for a look by eye. Each screen
// gets an X server of its own.
#include "CorvaneProcess.h"
#include "ScreenshotFile.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "platform/profile.h"
#include "recwriter/RecWriter.h"

#include <QImage>
#include <QRect>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <tuple>

namespace
{

struct ScreenCase {
    const char *name;
    const char *screen; // Xvfb's WIDTHxHEIGHTxDEPTH
    int width, height;  // the screen in pixels
    double scale;       // QT_SCALE_FACTOR
    bool restored;      // the window at its normal size rather than maximised
};

const ScreenCase kScreens[] = {
    {"980x710", "1024x768x24", 1024, 768, 1, true},
    {"1600x1000", "1600x1000x24", 1600, 1000, 1, false},
    {"1600x1000_scale1.5", "1600x1000x24", 1600, 1000, 1.5, false},
    {"1600x1000_scale2", "1600x1000x24", 1600, 1000, 2, false},
    {"2400x1500_scale1.5", "2400x1500x24", 2400, 1500, 1.5, false},
    {"3200x2000_scale2", "3200x2000x24", 3200, 2000, 2, false},
};

struct Language {
    const char *name;
    int index; // Player.ini [LANGUAGE] LANG
};
const Language kLanguages[] = {{"en", 1}, {"zh", 2}};

// Test names and traces show the names rather than the bytes.
void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}
void PrintTo(const Language &l, std::ostream *os)
{
    *os << l.name;
}

// A day of two 4-channel ".grec" recordings; the first channel's file of
// the first one.
QString WriteScreenRecordings(const TempFolder &home, QString *firstFile)
{
    const std::string root = home.Sub("records/grec");
    for (int hour : {8, 12}) {
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root, {2026, 3, 2, hour, 30, 15}, 20, 4);
        plan.fps = 5;
        plan.keyInterval = 5;
        const recwriter::PathList paths = recwriter::WriteRecording(recwriter::Format::Grec, plan);
        if (firstFile->isEmpty() && !paths.empty())
            *firstFile = QString::fromStdString(paths.front());
    }
    return QString::fromStdString(root);
}

// Waits until the area shows the same picture twice.
QImage SettledArea(const QString &display, const QRect &area)
{
    QImage shot, last;
    WaitFor(
        [&] {
            last = shot;
            shot = GrabScreen(display);
            return !shot.isNull() && !last.isNull() && shot.copy(area) == last.copy(area);
        },
        std::chrono::seconds(60));
    return shot;
}

using ScreenParam = std::tuple<ScreenCase, Language>;

class ScreensScreenshot : public ::testing::TestWithParam<ScreenParam>
{
protected:
    void SetUp() override
    {
        const ScreenCase &screen = std::get<0>(GetParam());
        XvfbOptions options;
        options.screen = screen.screen;
        m_server = std::make_unique<XvfbServer>(options);
        if (m_server->GetState() == XvfbServer::State::Absent)
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_EQ(m_server->GetState(), XvfbServer::State::Running) << m_server->Reason();
        if (screen.restored && !HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
        m_display = QString::fromStdString(m_server->Display());
        m_home.SetVariable("DISPLAY", m_display);
        if (screen.scale != 1)
            m_home.SetVariable("QT_SCALE_FACTOR", QString::number(screen.scale));
        const std::string ini = m_home.IniPath().toStdString();
        WritePrivateProfileStringA("LANGUAGE", "FILE1", "english", ini.c_str());
        WritePrivateProfileStringA("LANGUAGE", "FILE2", "chinese", ini.c_str());
        WritePrivateProfileIntA("LANGUAGE", "LANG", std::get<1>(GetParam()).index, ini.c_str());
        m_folder = WriteScreenRecordings(m_home.Folder(), &m_file);
    }

    QString Name(const char *view) const
    {
        return QStringLiteral("screens_%1_%2_%3")
            .arg(std::get<0>(GetParam()).name, std::get<1>(GetParam()).name, view);
    }
    // A logical point of the maximised window on the screen.
    QPoint OnScreen(int x, int y) const
    {
        const double scale = std::get<0>(GetParam()).scale;
        return QPoint(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
    bool Click(QPoint p) const
    {
        return Xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"},
                       nullptr, m_display);
    }
    QRect TopBar() const { return QRect(OnScreen(0, 0), OnScreen(400, 50)); }

    // The window on the screen: the whole screen, or once restored (through
    // the top bar's button of the 1024 x 768 screen) its normal geometry.
    QRect WindowArea(CorvaneProcess &program) const
    {
        const ScreenCase &screen = std::get<0>(GetParam());
        QRect area(0, 0, screen.width, screen.height);
        if (!screen.restored)
            return area;
        SettledArea(m_display, TopBar());
        if (!Click({1024 - 1 - 37 + 7, 1 + 5 + 7}))
            return {};
        const bool restored = WaitFor([&] {
            const QStringList shown = program.ShownWindows();
            if (shown.size() != 1)
                return false;
            QString geometry;
            Xdotool({"getwindowgeometry", "--shell", shown.front()}, &geometry, m_display);
            area = QRect();
            for (const QString &line : geometry.split('\n')) {
                const int value = line.section('=', 1).toInt();
                if (line.startsWith("X="))
                    area.moveLeft(value);
                else if (line.startsWith("Y="))
                    area.moveTop(value);
                else if (line.startsWith("WIDTH="))
                    area.setWidth(value);
                else if (line.startsWith("HEIGHT="))
                    area.setHeight(value);
            }
            return area.size() == QSize(980, 710);
        });
        return restored ? area : QRect();
    }

    std::unique_ptr<XvfbServer> m_server;
    QString m_display;
    CorvaneHome m_home;
    QString m_folder, m_file;
};

TEST_P(ScreensScreenshot, FileTab)
{
    CorvaneProcess program(m_home, {m_folder});
    ASSERT_TRUE(program.WaitForTrace("HideLoading")) << program.Traces().toStdString();
    const QRect area = WindowArea(program);
    ASSERT_FALSE(area.isEmpty());
    const QImage shot = SettledArea(m_display, area);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(SaveScreenshot(shot.copy(area), Name("file")));
}

TEST_P(ScreensScreenshot, VideoTabAndConversion)
{
    const double scale = std::get<0>(GetParam()).scale;
    CorvaneProcess program(m_home, {m_file});
    ASSERT_TRUE(program.WaitForTrace("CRoadlensDlg::OnFileOpened"))
        << program.Traces().toStdString();
    ASSERT_TRUE(program.WaitForTrace("CDlgPanelVideo::OnPaint"));
    const QRect area = WindowArea(program);
    ASSERT_FALSE(area.isEmpty());
    const QImage video = SettledArea(m_display, TopBar().translated(area.topLeft()));
    ASSERT_FALSE(video.isNull());
    EXPECT_TRUE(SaveScreenshot(video.copy(area), Name("video")));
    if (!HaveXdotool())
        return;

    // The control bar's conversion button, from the layout in logical
    // pixels: the video panel under the 60-pixel top bar, its pictures with
    // the curves below them, the bar 74 above the pictures' bottom, the
    // eighth button after six of 32 and a gap of 37.
    const int width = static_cast<int>(area.width() / scale);
    const int height = static_cast<int>(area.height() / scale);
    const int bottom = height - 61 - 5;
    const int picturesHeight = bottom - static_cast<int>((bottom - 5) * 0.3) - 5;
    const QPoint button = area.topLeft() + OnScreen(1 + 5 + 4 + 6 + 5 * 32 + 37 + 32 + 15,
                                                    60 + 5 + picturesHeight - 74 + 33 + 15);
    ASSERT_TRUE(Click(button));
    ASSERT_TRUE(WaitFor([&] { return program.ShownWindows().size() == 2; }))
        << "no conversion window after a click at " << button.x() << ", " << button.y();
    const QRect middle(area.topLeft() + OnScreen(width / 4, height / 4),
                       OnScreen(width / 2, height / 2));
    const QImage conversion = SettledArea(m_display, middle);
    ASSERT_FALSE(conversion.isNull());
    EXPECT_TRUE(SaveScreenshot(conversion, Name("conversion")));
}

std::string ParamName(const ::testing::TestParamInfo<ScreenParam> &info)
{
    std::string name =
        std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensScreenshot,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kLanguages)),
                         ParamName);

} // namespace
