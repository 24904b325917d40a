/*
 * Writes one solid 176 by 144 picture per colour as both folder/roadlensN.bmp and
 * folder/roadlensN.jpg, and returns the base paths in colour order.
 */
#include "ReportTestUtil.h"

#include <QImage>

QStringList WriteReportPictures(const QString &folder, const std::vector<QColor> &colours)
{
    QStringList bases;
    for (size_t i = 0; i < colours.size(); ++i) {
        const QString base = QStringLiteral("%1/roadlens%2").arg(folder).arg(i);
        QImage picture(176, 144, QImage::Format_RGB888);
        picture.fill(colours[i]);
        picture.save(base + ".bmp", "BMP");
        picture.save(base + ".jpg", "JPG");
        bases << base;
    }
    return bases;
}
