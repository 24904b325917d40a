/*
 * Writes files and solid PNG pictures into a folder backed by a QTemporaryDir, points the
 * process-wide CPathManager at that folder or at an empty one, and reads pixels back for colour
 * checks. The folder lives only as long as its TempProgramFolder, so fixtures switch back with
 * UseDefaultTheme in their TearDown.
 */
#include "SkinTestUtil.h"

#include "uiskin/PathManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <memory>

TempProgramFolder::TempProgramFolder()
{
}

void TempProgramFolder::WriteFile(const QString &relative, const QString &text) const
{
    const QString path = Path() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened is skipped without a report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

void TempProgramFolder::WriteSolidImage(const QString &relative, int width, int height,
                                        QColor color) const
{
    const QString path = Path() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG"); // PNG content whatever the name says: exact colours
}

void TempProgramFolder::UseAsTheme() const
{
    CPathManager::ReplaceInstance(std::make_unique<CPathManager>(PathStd()));
}

void UseDefaultTheme()
{
    QTemporaryDir empty;
    // The empty folder is removed on return; only its path is handed over.
    CPathManager::ReplaceInstance(std::make_unique<CPathManager>(empty.path().toStdString() + "/"));
}

QColor Pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

QColor RefColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QColor DarkestPixel(const QImage &image, const QRect &area)
{
    QColor best(255, 255, 255);
    // Starting at 766 lets even a pure white pixel (sum 765) be taken; an area wholly outside the
    // image returns white.
    int bestSum = 3 * 255 + 1;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = Pixel(image, x, y);
            const int sum = c.red() + c.green() + c.blue();
            // Strict less-than keeps the first darkest pixel in row order.
            if (sum < bestSum) {
                bestSum = sum;
                best = c;
            }
        }
    }
    return best;
}
