// Shared helpers of the skin tests: temporary program folders with theme
// files, solid test pictures and pixel checks.
#pragma once

#include "ModalWindow.h"
#include "platform/wintypes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

// A program folder in a temporary directory whose theme the tests write.
class TempProgramFolder
{
public:
    TempProgramFolder();
    // Path with trailing '/'.
    QString Path() const { return m_dir.path() + "/"; }
    std::string PathStd() const { return Path().toStdString(); }
    void WriteFile(const QString &relative, const QString &text) const;
    void WriteSolidImage(const QString &relative, int width, int height, QColor color) const;
    // Loads this folder's theme as the process-wide popup theme.
    void UseAsTheme() const;

private:
    QTemporaryDir m_dir;
};

// Restores a theme built from an empty folder (all defaults).
void UseDefaultTheme();

QColor Pixel(const QImage &image, int x, int y);

class QWidget;
QColor RefColor(COLORREF c);
// The pixel in the area whose red+green+blue sum is lowest.
QColor DarkestPixel(const QImage &image, const QRect &area);

#define EXPECT_COLOR(image, x, y, expected)                                                        \
    EXPECT_EQ(Pixel(image, x, y).name().toStdString(), QColor(expected).name().toStdString())      \
        << "at (" << (x) << ", " << (y) << ")"
