/*
 * Reads the popup theme. UIStyle.ini in the program folder gives the style number and the skin
 * folder name, and the [COLOR] section of that skin's color_config.ini gives the colour table,
 * falling back to built-in defaults. The constructor reads everything once and the painting
 * helpers only read m_colors. A single process-wide instance is created lazily by Instance() and
 * can be swapped with ReplaceInstance().
 */
#include "uiskin/PathManager.h"

#include "common/CommonFunc.h"
#include "platform/profile.h"
#include "uiskin/DrawHelpers.h"

#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// Pairs an ini key with its default colour for general styles and for style 2.
struct ColorKey {
    const char *key;
    COLORREF general;
    COLORREF style2;
};

// Rows follow the ColorIndex order, so m_colors[i] is read from kColorKeys[i].
const ColorKey kColorKeys[CPathManager::ColorCount] = {
    {"m_dwRGBWndPopoTitle[0]", RGB(180, 180, 180), RGB(133, 181, 227)},
    {"m_dwRGBWndPopoTitle[1]", RGB(255, 255, 255), RGB(255, 255, 255)},
    {"m_dwRGBWndPopoTitle[2]", RGB(60, 60, 60), RGB(60, 60, 60)},
    {"m_dwRGBWndPopoBottom[0]", RGB(255, 255, 255), RGB(255, 255, 255)},
    {"m_dwRGBWndPopoBottom[1]", RGB(180, 180, 180), RGB(180, 180, 180)},
    {"m_nFlatDesign", RGB(1, 0, 0), RGB(1, 0, 0)},
    {"m_dwRGBDlgPopupBase", RGB(127, 127, 127), RGB(15, 76, 139)},
    {"m_dwRGBDlgPopupBaseBK", RGB(255, 255, 255), RGB(255, 255, 255)},
    {"m_dwRGBDlgPopupBaseCtrlBK", RGB(255, 255, 255), RGB(255, 255, 255)},
    {"m_dwRGBListItemBK[0]", RGB(255, 255, 255), 0},
    {"m_dwRGBListItemBK[1]", RGB(255, 255, 255), 0},
    {"m_dwRGBListHeadCtrlBK[0]", RGB(255, 255, 255), 0},
    {"m_dwRGBListHeadCtrlBK[1]", RGB(255, 255, 255), 0},
    {"m_dwRGBListItemBKFocus[0]", RGB(255, 255, 255), 0},
    {"m_dwRGBListItemBKFocus[1]", RGB(255, 255, 255), 0},
};

// Style 2 themes only define the popup colours.
constexpr int kStyle2KeyCount = 9;

// A function-local static, so the slot exists before its first use from any translation unit.
std::unique_ptr<CPathManager> &InstanceSlot()
{
    static std::unique_ptr<CPathManager> slot;
    return slot;
}

// An input that is not a number yields 0. Examples: "12.9" gives 12, "300" gives 300&0xFF=44, "-1"
// gives 255.
int ChannelFromText(const std::string &piece)
{
    // A piece that is no number counts 0; the channel keeps its low 8 bits.
    const double value = std::atof(piece.c_str());
    // Written as a negated range test, so NaN and infinities also give 0 before the int cast.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value) & 0xFF;
}

} // namespace

CPathManager::CPathManager(const std::string &appFolder)
{
    const std::string styleIni = appFolder + "UIStyle.ini";
    // A missing file or key gives style 0.
    m_nUiStyle = static_cast<int>(GetPrivateProfileIntA("CONFIG", "UI_STYLE", 0, styleIni.c_str()));

    char section[32];
    std::snprintf(section, sizeof(section), "STYLE%d", m_nUiStyle);
    char folder[MAX_PATH] = {};
    // The section is named after the style number, for example "STYLE2". A missing FOLDER key
    // falls back to the "Default" skin.
    GetPrivateProfileStringA(section, "FOLDER", "Default", folder, sizeof(folder),
                             styleIni.c_str());
    m_strThemeFolder = appFolder + "Theme/" + folder + "/";
    m_strCommonFolder = appFolder + "Theme/Common/";
    m_strLogoFolder = appFolder + "Theme/Logo/";

    const bool style2 = m_nUiStyle == 2;
    // Style 2 reads only the first 9 keys; the list colours stay 0 from the member initializer.
    const int keyCount = style2 ? kStyle2KeyCount : ColorCount;
    for (int i = 0; i < keyCount; ++i) {
        const ColorKey &entry = kColorKeys[i];
        m_colors[i] = ReadColor(entry.key, style2 ? entry.style2 : entry.general);
    }
}

CPathManager &CPathManager::Instance()
{
    std::unique_ptr<CPathManager> &slot = InstanceSlot();
    if (!slot)
        slot = std::make_unique<CPathManager>(GetAppFolder());
    return *slot;
}

void CPathManager::ReplaceInstance(std::unique_ptr<CPathManager> theme)
{
    // The previous theme is destroyed, so references returned by Instance() must not be kept
    // across this call.
    InstanceSlot() = std::move(theme);
}

COLORREF CPathManager::ReadColor(const char *key, COLORREF defaultColor) const
{
    char defaultText[64];
    // The default is written in the same "r,g,b" form, so a missing key goes through the same
    // parsing as a real value.
    std::snprintf(defaultText, sizeof(defaultText), "%d,%d,%d", GetRValue(defaultColor),
                  GetGValue(defaultColor), GetBValue(defaultColor));
    char value[MAX_PATH] = {};
    const std::string ini = m_strThemeFolder + "color_config.ini";
    GetPrivateProfileStringA("COLOR", key, defaultText, value, sizeof(value), ini.c_str());

    std::vector<std::string> pieces;
    SplitString(value, ',', pieces);
    int channel[3] = {0, 0, 0};
    // Missing pieces leave their channel at 0 and pieces after the third are ignored. For example,
    // "10,20" gives RGB(10,20,0).
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i)
        channel[i] = ChannelFromText(pieces[i]);
    return RGB(channel[0], channel[1], channel[2]);
}

void CPathManager::FillTitleGradient(QPainter *painter, const RECT *rect, BOOL bottomBar) const
{
    if (bottomBar)
        FillGradientV(painter, rect, m_colors[BottomBarTop], m_colors[BottomBarBottom]);
    else
        FillGradientV(painter, rect, m_colors[TitleTop], m_colors[TitleBottom]);
}

BOOL CPathManager::IsFlatDesign() const
{
    // Only the red channel is checked; the default RGB(1,0,0) therefore means flat design.
    return GetRValue(m_colors[FlatDesign]) != 0 ? TRUE : FALSE;
}

void CPathManager::PaintPopupFrame(QPainter *painter, const RECT *rect) const
{
    if (!painter || !rect)
        return;
    FillRectColor(painter, rect, m_colors[PopupFrame]);
    // The inner rectangle is inset by 1 px. A rect 2 px wide or less is left entirely in the frame
    // colour; for example, 0,0,2,10 gives an inner width of 0.
    RECT inner{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
    if (inner.right > inner.left && inner.bottom > inner.top)
        FillRectColor(painter, &inner, m_colors[PopupBackground]);
}

QString PopupThemeFolder()
{
    return QString::fromStdString(CPathManager::Instance().GetThemeFolder());
}
