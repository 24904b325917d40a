/*
 * Grabs areas of the primary screen and saves them as PNG files in the build folder's screenshots
 * folder. SaveScreenArea runs GrabScreenArea, then checks for a blank picture, then runs
 * SaveScreenshot. The blank check samples every third pixel in each direction, and a test fails
 * when the sample holds eight or fewer colours.
 */
#include "ScreenshotFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSet>

bool SaveScreenshot(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(CORVANE_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    return shot.save(folder + "/" + name + ".png");
}

QImage GrabScreenArea(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

::testing::AssertionResult SaveScreenArea(const QRect &area, const QString &name)
{
    const QImage shot = GrabScreenArea(area);
    if (shot.isNull())
        return ::testing::AssertionFailure() << "the screen could not be grabbed";
    // A sparse sample is enough to tell a drawn window from an empty one.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    // A 1024x768 grab gives 342 by 256 samples, and eight or fewer distinct colours among them
    // counts as nothing drawn.
    if (colours.size() <= 8)
        return ::testing::AssertionFailure() << "a blank picture: " << colours.size() << " colours";
    if (!SaveScreenshot(shot, name))
        return ::testing::AssertionFailure() << "cannot save " << name.toStdString();
    return ::testing::AssertionSuccess();
}
