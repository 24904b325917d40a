// Every picture of the program's "Theme" folder and the theme's INI files.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

struct ThemeFile {
    QString path; // relative to the program folder, '/' separated
    int width;
    int height;
    std::function<QImage(int width, int height)> draw;
    QString use;
};

// The pictures in the order the README lists them.
std::vector<ThemeFile> ThemePictures();

// Writes the pictures, the animation, UIStyle.ini, color_config.ini and
// Theme/README below binDir. False with a message on the first failure.
bool WriteTheme(const QString &binDir, QString *error);
