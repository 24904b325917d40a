/*
 * Builds the application's UI fonts, with Tahoma first and the system families as fallbacks, and
 * keeps three shared fonts in a singleton.
 */
#include "uiskin/GlobalFont.h"

#include <QApplication>

namespace
{

// Tahoma where installed, the system UI family otherwise.
QFont BaseUiFont()
{
    QFont font = QApplication::font();
    QStringList families{QStringLiteral("Tahoma")};
    families << font.families();
    if (!families.contains(font.family()))
        families << font.family();
    // Qt tries the families in order.
    font.setFamilies(families);
    return font;
}

} // namespace

QFont MakeUiFont(int pixelHeight, int weight)
{
    QFont font = BaseUiFont();
    // Heights below 1 become 1.
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

CGlobalFont &CGlobalFont::Instance()
{
    // Made on first call, which must come after QApplication exists, since its font is read.
    static CGlobalFont instance;
    return instance;
}

CGlobalFont::CGlobalFont()
    : m_normal(MakeUiFont(11, QApplication::font().weight())), m_bold(MakeUiFont(11, 700)),
      m_bigBold(MakeUiFont(18, 700))
{
}
