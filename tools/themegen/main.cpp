// themegen <program folder>: draws the skin pictures into <program folder>/Theme.
#include "ThemeFiles.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Exit code 2 means wrong usage; 1 means a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    // Chooses the offscreen platform unless one is already set, so it runs without a display; this
    // must happen before QGuiApplication is built.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QString error;
    if (!WriteTheme(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "themegen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
