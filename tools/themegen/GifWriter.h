// Minimal animated GIF writer: one global palette, looping, fixed delay.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

// Writes frames (all the same size) quantised to palette (at most 256
// colours, nearest colour per pixel). delayCs is in hundredths of a second.
bool WriteAnimatedGif(const QString &path, const std::vector<QImage> &frames,
                      const std::vector<QColor> &palette, int delayCs);
