// Channel captures for report tests: a BMP and a JPEG per picture, one
// solid colour each, named as the playback view names its temporary ones.
#pragma once

#include <QColor>
#include <QStringList>
#include <vector>

// The base paths (without extension) of the pictures written into folder.
QStringList WriteReportPictures(const QString &folder, const std::vector<QColor> &colours);
