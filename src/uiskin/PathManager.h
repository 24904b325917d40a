// The popup theme: UI style and skin folder from "UIStyle.ini" in the program
// folder, colours from "color_config.ini" in the skin folder. Read once.
#pragma once

#include "platform/wintypes.h"

#include <QString>
#include <memory>
#include <string>

class QPainter;

class CPathManager
{
public:
    enum ColorIndex {
        TitleTop = 0,
        TitleBottom,
        TitleText,
        BottomBarTop,
        BottomBarBottom,
        FlatDesign,
        PopupFrame,
        PopupBackground,
        PopupCtrlBackground,
        ListItemBk0,
        ListItemBk1,
        ListHeadCtrlBk0,
        ListHeadCtrlBk1,
        ListItemBkFocus0,
        ListItemBkFocus1,
        ColorCount
    };

    // Reads the theme of the program folder appFolder (with trailing '/').
    explicit CPathManager(const std::string &appFolder);

    // The process-wide theme, read from the executable's folder on first use.
    static CPathManager &Instance();
    // Replaces the process-wide theme (tests load themes from temp folders).
    static void ReplaceInstance(std::unique_ptr<CPathManager> theme);

    void FillTitleGradient(QPainter *painter, const RECT *rect, BOOL bottomBar) const;
    BOOL IsFlatDesign() const;
    COLORREF GetTitleTextColor() const { return m_colors[TitleText]; }
    // Frame colour over rect, the background colour 1 px inside.
    void PaintPopupFrame(QPainter *painter, const RECT *rect) const;
    COLORREF GetCtrlBkColor() const { return m_colors[PopupCtrlBackground]; }
    COLORREF GetColor(ColorIndex index) const { return m_colors[index]; }
    int GetUiStyle() const { return m_nUiStyle; }
    // Skin folder of the popups, with trailing '/'.
    const std::string &GetThemeFolder() const { return m_strThemeFolder; }

    // Reads "a,b,c" from [COLOR] key of color_config.ini; default as fallback.
    COLORREF ReadColor(const char *key, COLORREF defaultColor) const;

private:
    int m_nUiStyle = 0;
    std::string m_strThemeFolder;
    std::string m_strCommonFolder;
    std::string m_strLogoFolder;
    COLORREF m_colors[ColorCount] = {};
};

// Copy of the popup skin folder (trailing '/').
QString PopupThemeFolder();
