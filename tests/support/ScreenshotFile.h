// Screenshots that tests save in the build folder's "screenshots" for a look
// by eye.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

// Saves the picture as build/screenshots/<name>.png, making the folder.
bool SaveScreenshot(const QImage &shot, const QString &name);
// The area of the primary screen, as 32-bit RGB; null when it cannot be grabbed.
QImage GrabScreenArea(const QRect &area);
// Grabs the area of the screen and saves it as <name>.png; fails when the
// grab is null, nearly one colour (nothing drawn), or cannot be saved.
::testing::AssertionResult SaveScreenArea(const QRect &area, const QString &name);
