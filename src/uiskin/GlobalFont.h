// The three process-wide fonts every skinned window draws its texts with.
#pragma once

#include <QFont>

class CGlobalFont
{
public:
    // Built on first use; needs the application object to exist.
    static CGlobalFont &Instance();

    static const QFont &GetNormalFont() { return Instance().m_normal; }
    static const QFont &GetBoldFont() { return Instance().m_bold; }
    static const QFont &GetBigBoldFont() { return Instance().m_bigBold; }

private:
    CGlobalFont();
    CGlobalFont(const CGlobalFont &) = delete;
    CGlobalFont &operator=(const CGlobalFont &) = delete;

    QFont m_normal;
    QFont m_bold;
    QFont m_bigBold;
};

// A font from the system's UI font with the given character height in pixels
// and weight (100..900, 400 normal, 700 bold).
QFont MakeUiFont(int pixelHeight, int weight);
