// COLORREF (0x00BBGGRR) to and from Qt colours.
#pragma once

#include "platform/wintypes.h"

#include <QColor>

inline QColor RefToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF QColorToRef(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}
