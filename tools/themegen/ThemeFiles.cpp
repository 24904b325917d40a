/*
 * Builds every skin picture of the program folder's Theme tree, plus a loading animation, two INI
 * files and a README. Small factory functions return drawing lambdas that take a width and height
 * and paint one kind of element from a shared palette. ThemePictures pairs each lambda with a
 * relative path, a size and a usage note. WriteTheme walks that list in order. It draws each
 * picture at its listed size, saves it in the format picked by the file suffix and records it in
 * the README. It then writes the spinner GIF and the INI texts, stopping at the first failure.
 */
#include "ThemeFiles.h"

#include "GifWriter.h"
#include "Glyphs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>

namespace
{

// One palette for the whole skin: white surfaces, slate ink, one blue accent.
const QColor kInk(62, 72, 88);
const QColor kAccent(33, 115, 206);
const QColor kAccentSoft(222, 234, 248);
const QColor kLine(196, 203, 214);
const QColor kSurface(255, 255, 255);
const QColor kSurfaceDim(241, 243, 246);
const QColor kDisabled(225, 227, 230);
const QColor kVideoBack(38, 42, 50);

// Title gradient of the shipped popup theme (color_config.ini below).
const QColor kTitleTop(206, 219, 235);
// These two must stay equal to the m_dwRGBWndPopoTitle[0] and [1] entries of kColorConfig, since
// PopupClose paints its background from them to match the title bar.
const QColor kTitleBottom(245, 248, 252);
// PopupClose divides by kTitleHeight - 1, so title row 0 gets kTitleTop and row 29 gets
// kTitleBottom.
constexpr int kTitleHeight = 30;

// Format_RGB32 has no alpha, so pictures built on this are opaque; the transparent PNG makers
// create ARGB32 images themselves instead.
QImage Canvas(int w, int h, const QColor &fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Linear blend per channel, with t from 0 (a) to 1 (b), rounded to the nearest integer; alpha is
// not blended, so the result is opaque. Example: Mix(kSurface, kSurfaceDim, 0.5) gives red 255 +
// (241 - 255) * 0.5 = 248.
QColor Mix(const QColor &a, const QColor &b, double t)
{
    return QColor(static_cast<int>(std::lround(a.red() + (b.red() - a.red()) * t)),
                  static_cast<int>(std::lround(a.green() + (b.green() - a.green()) * t)),
                  static_cast<int>(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// Control-bar style icon: ink glyph on white, or accent glyph on a soft tile.
std::function<QImage(int, int)> Icon(Glyph glyph, bool selected, double glyphScale = 0.6)
{
    // Captures by value so the returned function stays valid after Icon returns and can be called
    // later by WriteTheme.
    return [=](int w, int h) {
        QImage image = Canvas(w, h, kSurface);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccentSoft);
            // The half-pixel inset keeps the antialiased tile edge inside the image.
            p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
        }
        // The glyph square is the smaller side times glyphScale, centred. A 30x30 icon at 0.6 gets
        // an 18-pixel square at offset 6; the 15x14 sound icons at 1.0 get 14 pixels, offset 0.5
        // horizontally.
        const double side = std::min(w, h) * glyphScale;
        DrawGlyph(p, glyph, QRectF((w - side) / 2, (h - side) / 2, side, side),
                  selected ? kAccent : kInk);
        return image;
    };
}

// Push button face with a one-pixel outline.
std::function<QImage(int, int)> Face(QColor top, QColor bottom, QColor border)
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, kSurface);
        QPainter p(&image);
        // Paints a vertical gradient one row at a time; the h > 1 test avoids dividing by zero for
        // a one-row image, which then gets only top.
        for (int y = 0; y < h; ++y)
            p.fillRect(0, y, w, 1, Mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        // Drawing at 0.5 with a 1-pixel pen centres the outline on the outermost pixel row and
        // column, so it is neither clipped nor smeared over two pixels.
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
        return image;
    };
}

// Face with a glyph at its left (tabs and list buttons); text is drawn by the
// program to the right of it.
std::function<QImage(int, int)> GlyphFace(Glyph glyph, bool selected)
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, selected ? kSurface : kSurfaceDim);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Selected tabs get a 3-pixel accent bar along the bottom.
        if (selected)
            p.fillRect(0, h - 3, w, 3, kAccent);
        // The glyph is 60% of the height at a fixed 14-pixel left margin. For the 120x32 tabs that
        // is a vertically centred 19.2-pixel square, leaving the rest of the width for the
        // program's text.
        const double side = h * 0.6;
        DrawGlyph(p, glyph, QRectF(14, (h - side) / 2, side, side), selected ? kAccent : kInk);
        return image;
    };
}

// Caption button of the main window's top bar.
std::function<QImage(int, int)> Caption(Glyph glyph, bool over, bool danger = false)
{
    return [=](int w, int h) {
        // The danger flag only matters when over is set: the hovered exit button turns red with a
        // white glyph, while other hovered buttons use the soft accent.
        QImage image = Canvas(w, h, over ? (danger ? QColor(212, 64, 64) : kAccentSoft) : kSurface);
        QPainter p(&image);
        const double side = h * 0.55;
        DrawGlyph(p, glyph, QRectF((w - side) / 2, (h - side) / 2, side, side),
                  over ? (danger ? QColor(Qt::white) : kAccent) : kInk);
        return image;
    };
}

// Close button of the popup title bar; lies on the title gradient rows 4..25.
std::function<QImage(int, int)> PopupClose(bool over)
{
    return [=](int w, int h) {
        // The image is not filled first because the loop below paints every row.
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        // Row y of the button takes the title colour of row 4 + y, its place in the title bar.
        // With h = 22, y = 0 gives t = 4/29 ≈ 0.14 and y = 21 gives t = 25/29 ≈ 0.86.
        for (int y = 0; y < h; ++y)
            p.fillRect(0, y, w, 1,
                       Mix(kTitleTop, kTitleBottom, double(4 + y) / (kTitleHeight - 1)));
        p.setRenderHint(QPainter::Antialiasing, true);
        if (over) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(212, 64, 64));
            p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
        }
        // The glyph box is the whole button, so DrawGlyph fits it to the smaller side.
        DrawGlyph(p, Glyph::Close, QRectF(0, 0, w, h), over ? QColor(Qt::white) : kInk);
        return image;
    };
}

// Vertical strip for stretched backgrounds.
std::function<QImage(int, int)> Strip(QColor top, QColor bottom, bool leftEdge, bool rightEdge)
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, kSurface);
        QPainter p(&image);
        for (int y = 0; y < h; ++y)
            p.fillRect(0, y, w, 1, Mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0));
        // The gradient is drawn first, then a kLine top row and optional left and right edge
        // columns over it. The left, middle and right pieces share one gradient, so the stretched
        // middle meets its caps row for row.
        p.fillRect(0, 0, w, 1, kLine);
        if (leftEdge)
            p.fillRect(0, 0, 1, h, kLine);
        if (rightEdge)
            p.fillRect(w - 1, 0, 1, h, kLine);
        return image;
    };
}

// Plain fill; the default border is an invalid QColor, which skips the outline. drawRect at w - 1,
// h - 1 with the default one-pixel pen covers exactly the outermost pixels.
std::function<QImage(int, int)> Solid(QColor fill, QColor border = QColor())
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, fill);
        if (border.isValid()) {
            QPainter p(&image);
            p.setPen(border);
            p.drawRect(0, 0, w - 1, h - 1);
        }
        return image;
    };
}

// A round knob on a white ground.
std::function<QImage(int, int)> Knob(QColor fill)
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, kSurface);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // A white outline on the white ground lets the disc's antialiased edge fade into the
        // background.
        p.setPen(QPen(QColor(Qt::white), 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
        return image;
    };
}

// Hour button bitmap: black corners stay transparent on the button.
std::function<QImage(int, int)> HourTile(QColor fill, QColor border)
{
    return [=](int w, int h) {
        // Black ground with antialiasing off, so corner pixels outside the rounded rectangle stay
        // pure black instead of blended shades; only the black ones are meant to be transparent.
        QImage image = Canvas(w, h, Qt::black);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(border);
        p.setBrush(fill);
        QPainterPath path;
        // The path is w - 1 by h - 1 so its one-pixel outline ends on the last column and row.
        path.addRoundedRect(QRectF(0, 0, w - 1, h - 1), 4, 4);
        p.drawPath(path);
        return image;
    };
}

std::function<QImage(int, int)> VideoBackground()
{
    return [](int w, int h) {
        QImage image = Canvas(w, h, kVideoBack);
        QPainter p(&image);
        // The film glyph spans 30% of the smaller side in a muted tone; on 352x288 that is an
        // 86.4-pixel square.
        const double side = std::min(w, h) * 0.3;
        DrawGlyph(p, Glyph::Film, QRectF((w - side) / 2, (h - side) / 2, side, side),
                  QColor(72, 80, 94));
        return image;
    };
}

std::function<QImage(int, int)> Separator()
{
    return [](int w, int h) {
        QImage image = Canvas(w, h, kSurface);
        QPainter p(&image);
        // One-pixel line at the horizontal centre, inset 3 pixels top and bottom; the 3x30
        // separator gets x = 1 and a 24-pixel line.
        p.fillRect(w / 2, 3, 1, h - 6, kLine);
        return image;
    };
}

// Selection row pieces of the curve tree.
std::function<QImage(int, int)> TreeSelection(bool left, bool right)
{
    return [=](int w, int h) {
        QImage image = Canvas(w, h, kAccentSoft);
        QPainter p(&image);
        // Every piece gets accent lines on its top and bottom rows. The left cap adds a 3-pixel
        // bar and the right cap a 1-pixel edge, so left, stretched middle and right form one
        // outlined row.
        p.fillRect(0, 0, w, 1, kAccent);
        p.fillRect(0, h - 1, w, 1, kAccent);
        if (left)
            p.fillRect(0, 0, 3, h, kAccent);
        if (right)
            p.fillRect(w - 1, 0, 1, h, kAccent);
        return image;
    };
}

// PNG with transparency: glyph only.
std::function<QImage(int, int)> ClearGlyph(Glyph glyph, QColor color)
{
    return [=](int w, int h) {
        // ARGB32 filled transparent, so only the glyph's pixels are opaque. The callers give these
        // .png names, the one format SavePicture does not flatten.
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        DrawGlyph(p, glyph, QRectF(0, 0, w, h), color);
        return image;
    };
}

std::function<QImage(int, int)> RoundPoint()
{
    return [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(Qt::white), 2));
        p.setBrush(QColor(224, 72, 56));
        // Inset by 2 so the 2-pixel white ring fits inside the image; a 22x22 point gets an
        // 18-pixel disc.
        p.drawEllipse(QRectF(2, 2, w - 4, h - 4));
        return image;
    };
}

std::function<QImage(int, int)> TimeCursor()
{
    return [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        QColor body = kAccent;
        body.setAlpha(90);
        // The opaque 2-pixel centre line is drawn first and the translucent body (alpha 90 of 255)
        // over it, so the line shows through tinted. On the 9-pixel cursor it covers x 3.5 to 5.5.
        p.fillRect(QRectF(w / 2.0 - 1, 0, 2, h), kAccent);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
        return image;
    };
}

std::function<QImage(int, int)> SliderThumb()
{
    return [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        // Every pixel is opaque accent, so the three thumb pieces look the same at whatever width
        // they are drawn.
        image.fill(kAccent);
        return image;
    };
}

std::vector<QImage> SpinnerFrames(int size, int count)
{
    const QColor ground(230, 230, 230); // the busy popup's background
    std::vector<QImage> frames;
    // Each of count frames draws count dots on a ring; the frames differ only in which dot is the
    // head.
    for (int f = 0; f < count; ++f) {
        QImage image = Canvas(size, size, ground);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            // Dot i sits at angle 2πi/count shifted back a quarter turn, so dot 0 is at the top;
            // with y pointing down, growing i goes clockwise.
            const double angle = 2 * M_PI * i / count - M_PI / 2;
            // The head of the ring is the darkest dot; the tail fades out.
            const int age = (f - i + count) % count;
            // age counts how many steps dot i lies behind the head f, wrapping around the ring.
            // With count = 12 and f = 0, dot 0 has age 0, strength 1 and full kAccent. Dot 11 has
            // age 1, strength 0.917 and blend 0.929. Dot 1 has age 11, strength 0.083 and blend
            // 0.221, the faintest. The head moves one dot clockwise per frame.
            const double strength = 1.0 - double(age) / count;
            p.setBrush(Mix(ground, kAccent, 0.15 + 0.85 * strength));
            // Ring radius is 36% and dot radius 8.5% of the size; at 48 pixels that is 17.28 and
            // 4.08, keeping the dots inside the square (17.28 + 4.08 < 24).
            const double r = size * 0.36, dot = size * 0.085;
            p.drawEllipse(
                QPointF(size / 2.0 + r * std::cos(angle), size / 2.0 + r * std::sin(angle)), dot,
                dot);
        }
        frames.push_back(image);
    }
    return frames;
}

bool SavePicture(const QString &file, const QImage &image)
{
    // The format comes from the lower-cased suffix, with jpg mapped to Qt's jpeg writer name, so
    // report.JPG is written as JPEG too.
    const QString suffix = QFileInfo(file).suffix().toLower();
    QByteArray format = suffix == QStringLiteral("jpg") ? QByteArray("jpeg") : suffix.toLatin1();
    QImageWriter writer(file, format);
    if (format == "jpeg")
        writer.setQuality(95);
    // BMP and JPEG are converted to RGB888, dropping any alpha; PNG keeps the image as drawn, so
    // the transparent pictures keep their alpha.
    const QImage out = (format == "bmp" || format == "jpeg")
                           ? image.convertToFormat(QImage::Format_RGB888)
                           : image;
    // False when no writer exists for the format or the write fails; WriteTheme turns that into an
    // error message.
    return writer.write(out);
}

bool WriteText(const QString &file, const QString &text)
{
    QFile out(file);
    // Text mode lets Qt translate line feeds to the platform's line ending, so the INI files and
    // README get CRLF on Windows.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // The text is written as UTF-8; the file closes when out is destroyed.
    return out.write(text.toUtf8()) >= 0;
}

// Written verbatim as Theme/Default/color_config.ini; its first two title entries equal kTitleTop
// and kTitleBottom, and PopupClose relies on that match.
const char kColorConfig[] = "; Colours of the popup dialogs: red,green,blue\n"
                            "[COLOR]\n"
                            "m_dwRGBWndPopoTitle[0]=206,219,235\n"
                            "m_dwRGBWndPopoTitle[1]=245,248,252\n"
                            "m_dwRGBWndPopoTitle[2]=40,48,60\n"
                            "m_dwRGBWndPopoBottom[0]=255,255,255\n"
                            "m_dwRGBWndPopoBottom[1]=206,219,235\n"
                            "m_nFlatDesign=1,0,0\n"
                            "m_dwRGBDlgPopupBase=120,132,150\n"
                            "m_dwRGBDlgPopupBaseBK=255,255,255\n"
                            "m_dwRGBDlgPopupBaseCtrlBK=255,255,255\n"
                            "m_dwRGBListItemBK[0]=255,255,255\n"
                            "m_dwRGBListItemBK[1]=255,255,255\n"
                            "m_dwRGBListHeadCtrlBK[0]=255,255,255\n"
                            "m_dwRGBListHeadCtrlBK[1]=255,255,255\n"
                            "m_dwRGBListItemBKFocus[0]=255,255,255\n"
                            "m_dwRGBListItemBKFocus[1]=255,255,255\n";

// UI_STYLE=0 selects section STYLE0, whose FOLDER=Default names the Theme/Default folder that
// holds the popup pictures and color_config.ini.
const char kUiStyle[] = "; Popup theme: STYLE<UI_STYLE> names the folder under Theme\n"
                        "[CONFIG]\n"
                        "UI_STYLE=0\n"
                        "[STYLE0]\n"
                        "FOLDER=Default\n";

} // namespace

// Builds the full list afresh on each call; the order of the add calls is the order in which
// WriteTheme writes the files and lists them in the README.
std::vector<ThemeFile> ThemePictures()
{
    std::vector<ThemeFile> files;
    // Wraps push_back so each entry reads path, size, drawing function, usage note.
    auto add = [&files](const QString &path, int w, int h, std::function<QImage(int, int)> draw,
                        const QString &use) {
        files.push_back({path, w, h, std::move(draw), use});
    };

    // Popup dialogs (popup theme folder).
    const QString popup = QStringLiteral("Theme/Default/");
    // As the usage note says, this picture's size sets the popup button's size, so 80x26 here is
    // layout as well as artwork.
    add(popup + "btn_bk.jpg", 80, 26, Face(QColor(250, 251, 253), QColor(236, 240, 245), kLine),
        "popup push button, normal (its size sizes the button)");
    add(popup + "btn_bk_over.jpg", 80, 26, Face(QColor(232, 241, 251), kAccentSoft, kAccent),
        "popup push button, hover and pressed");
    add(popup + "btn_bk_unenable.jpg", 80, 26, Face(kDisabled, kDisabled, QColor(208, 211, 216)),
        "popup push button, disabled");
    add(popup + "dlg_btn_exit.jpg", 22, 22, PopupClose(false), "popup title bar close button");
    add(popup + "dlg_btn_exit_over.jpg", 22, 22, PopupClose(true),
        "popup title bar close button, hover and pressed");
    add(popup + "msg_tip.png", 40, 40, ClearGlyph(Glyph::Info, kAccent), "message box icon");

    // Control bar of the playback view.
    struct Bar {
        const char *name;
        Glyph glyph;
        const char *use;
    };
    // Each of the 17 entries yields a normal and a _sel picture in play_ctrl_bar, 30x30 each, with
    // the usage note built from use.
    const Bar bar[] = {
        {"play", Glyph::Play, "play"},
        {"pause", Glyph::Pause, "pause"},
        {"stop", Glyph::Stop, "stop"},
        {"slow", Glyph::Slower, "slower"},
        {"fast", Glyph::Faster, "faster"},
        {"prior_section", Glyph::PriorSection, "previous recording"},
        {"next_section", Glyph::NextSection, "next recording"},
        {"capture", Glyph::Capture, "capture a picture"},
        {"avi", Glyph::Convert, "convert a clip"},
        {"gps", Glyph::Gps, "GPS export"},
        {"wnd_1", Glyph::Window1, "one picture"},
        {"wnd_4", Glyph::Window4, "four pictures"},
        {"wnd_9", Glyph::Window9, "nine pictures"},
        {"fullscreen", Glyph::FullScreen, "full screen"},
        {"magnify", Glyph::ZoomIn, "zoom in"},
        {"shrink", Glyph::ZoomOut, "zoom out"},
        {"avitime", Glyph::ClipMark, "clip marks"},
    };
    const QString ctrl = QStringLiteral("Theme/play_ctrl_bar/");
    for (const Bar &b : bar) {
        add(ctrl + b.name + ".jpg", 30, 30, Icon(b.glyph, false),
            QStringLiteral("control bar: %1").arg(b.use));
        add(ctrl + b.name + "_sel.jpg", 30, 30, Icon(b.glyph, true),
            QStringLiteral("control bar: %1, hover and pressed").arg(b.use));
    }
    // Kept out of the table, which always appends .jpg, because this name ends in .JPG;
    // SavePicture lower-cases the suffix only to pick the format.
    add(ctrl + "report.JPG", 30, 30, Icon(Glyph::Report, false), "control bar: report");
    add(ctrl + "report_sel.jpg", 30, 30, Icon(Glyph::Report, true),
        "control bar: report, hover and pressed");
    // The sound icons are 15x14 with glyphScale 1.0, so the glyph fills the full 14-pixel height.
    add(ctrl + "sound.jpg", 15, 14, Icon(Glyph::Sound, false, 1.0), "control bar: sound on");
    add(ctrl + "sound_x.jpg", 15, 14, Icon(Glyph::SoundOff, false, 1.0), "control bar: sound off");
    add(ctrl + "ctrl_separator.jpg", 3, 30, Separator(), "control bar: separator");
    // The bar's background, seek bar and volume bar; the same files stand in
    // the skin folder itself for loaders that look there.
    for (const QString &dir : {ctrl, QStringLiteral("Theme/")}) {
        // The left and right caps are 5 pixels and carry the edge lines; the 16-pixel middle has
        // neither and is stretched. All three share the kSurface to kSurfaceDim gradient over 64
        // rows.
        add(dir + "ctrl_bk_left.bmp", 5, 64, Strip(kSurface, kSurfaceDim, true, false),
            "control bar background, left 5 pixels");
        add(dir + "ctrl_bk_mid.bmp", 16, 64, Strip(kSurface, kSurfaceDim, false, false),
            "control bar background, stretched middle");
        add(dir + "ctrl_bk_right.bmp", 5, 64, Strip(kSurface, kSurfaceDim, false, true),
            "control bar background, right 5 pixels");
        add(dir + "progress.bmp", 200, 7, Solid(QColor(218, 223, 230)), "seek bar track");
        add(dir + "progress_sel.bmp", 200, 7, Solid(kAccent), "seek bar played part");
        // The seek and volume thumbs are 7-pixel knobs in a darker blue than the accent fill of
        // the played part.
        add(dir + "progress_thumb.bmp", 7, 7, Knob(QColor(20, 84, 160)), "seek bar thumb");
        add(dir + "slider_sound.bmp", 61, 9, Solid(QColor(218, 223, 230)), "volume bar track");
        add(dir + "slider_sound_sel.bmp", 61, 9, Solid(kAccent), "volume bar level");
        add(dir + "slider_sound_thumb.bmp", 7, 9, Knob(QColor(20, 84, 160)), "volume bar thumb");
    }

    // Main window, top bar.
    const QString skin = QStringLiteral("Theme/");
    // Tabs are 120x32 GlyphFace pictures: the inactive one sits on kSurfaceDim, and the active one
    // sits on white with an accent underline.
    add(skin + "top_btn_file.jpg", 120, 32, GlyphFace(Glyph::Folder, false), "top bar: File tab");
    add(skin + "top_btn_file_sel.jpg", 120, 32, GlyphFace(Glyph::Folder, true),
        "top bar: File tab, active");
    add(skin + "top_btn_video.jpg", 120, 32, GlyphFace(Glyph::Film, false), "top bar: Video tab");
    add(skin + "top_btn_video_sel.jpg", 120, 32, GlyphFace(Glyph::Film, true),
        "top bar: Video tab, active");
    // Caption buttons come in pairs, plain and hovered; only the exit hover passes danger for the
    // red face.
    add(skin + "top_tag_btn_min.jpg", 30, 24, Caption(Glyph::Minimise, false), "top bar: minimise");
    add(skin + "top_tag_btn_min_over.jpg", 30, 24, Caption(Glyph::Minimise, true),
        "top bar: minimise, hover");
    // reposition_normal shows the restore glyph and reposition_max the maximise glyph, as their
    // usage notes state.
    add(skin + "top_tag_btn_reposition_normal.jpg", 30, 24, Caption(Glyph::Restore, false),
        "top bar: restore (window maximised)");
    add(skin + "top_tag_btn_reposition_normal_over.jpg", 30, 24, Caption(Glyph::Restore, true),
        "top bar: restore, hover");
    add(skin + "top_tag_btn_reposition_max.jpg", 30, 24, Caption(Glyph::Maximise, false),
        "top bar: maximise");
    add(skin + "top_tag_btn_reposition_max_over.jpg", 30, 24, Caption(Glyph::Maximise, true),
        "top bar: maximise, hover");
    add(skin + "top_tag_btn_exit.jpg", 30, 24, Caption(Glyph::Close, false), "top bar: exit");
    add(skin + "top_tag_btn_exit_over.jpg", 30, 24, Caption(Glyph::Close, true, true),
        "top bar: exit, hover");
    add(skin + "top_btn_config.jpg", 30, 24, Caption(Glyph::Settings, false),
        "top bar: system settings");
    add(skin + "top_btn_config_sel.jpg", 30, 24, Caption(Glyph::Settings, true),
        "top bar: system settings, hover");
    // The logo is a transparent PNG in its own logo folder, which WriteTheme creates like any
    // other.
    add(skin + "logo/logo.png", 32, 32, ClearGlyph(Glyph::Logo, kAccent), "top bar: logo");

    // File panel, lists and search.
    add(skin + "btn_file_list_normal.jpg", 80, 24,
        Face(QColor(250, 251, 253), QColor(236, 240, 245), kLine), "file list buttons");
    add(skin + "btn_file_list_over.jpg", 80, 24, Face(QColor(232, 241, 251), kAccentSoft, kAccent),
        "file list buttons, active");
    add(skin + "btn_query.jpg", 80, 26, Face(QColor(250, 251, 253), QColor(236, 240, 245), kLine),
        "search panel: query button");
    add(skin + "btn_query_sel.jpg", 80, 26, Face(QColor(232, 241, 251), kAccentSoft, kAccent),
        "search panel: query button, active");
    const QString panel = QStringLiteral("Theme/panel_file/");
    // The .jpg and .bmp files here share base names but differ in suffix, so they are separate
    // files in separate formats.
    add(panel + "btn_normal.jpg", 60, 24, Face(QColor(250, 251, 253), QColor(236, 240, 245), kLine),
        "file panel buttons (drives, browse, alarm types, preview cells)");
    add(panel + "btn_sel.jpg", 60, 24, Face(QColor(70, 142, 224), kAccent, QColor(20, 84, 160)),
        "drive buttons, active (white text)");
    add(panel + "btn_sel_large.jpg", 90, 24,
        Face(QColor(70, 142, 224), kAccent, QColor(20, 84, 160)),
        "browse and alarm-type buttons, active");
    add(panel + "btn_sel_small.jpg", 60, 22, Face(QColor(232, 241, 251), kAccentSoft, kAccent),
        "preview page buttons, active");
    // Hour tiles are BMPs on a black ground; SavePicture writes them as RGB888, which keeps the
    // black corners exact.
    add(panel + "btn_hover.bmp", 40, 22, HourTile(kAccentSoft, kAccent),
        "hour buttons, hover (black is transparent)");
    add(panel + "btn_normal.bmp", 40, 22, HourTile(kSurfaceDim, kLine),
        "hour buttons, normal (black is transparent)");
    add(panel + "btn_sel.bmp", 40, 22, HourTile(QColor(150, 192, 238), kAccent),
        "hour buttons, selected (black is transparent)");

    // Video cells and thumbnails.
    add(skin + "video_bk.jpg", 352, 288, VideoBackground(), "empty video cell background");
    // One drawer serves three sizes and two formats; DrawGlyph scales the film to each smaller
    // side.
    add(skin + "video_bk_small.bmp", 176, 144, VideoBackground(), "empty preview cell");
    add(skin + "video_bk_small_ex.jpg", 176, 144, VideoBackground(),
        "placeholder thumbnail of the picker strip");

    // Thumbnail picker.
    const QString picker = QStringLiteral("Theme/picker/");
    // The picker arrows use glyphScale 0.9 on narrow 14x60 buttons, so each glyph is 0.9 x 14 =
    // 12.6 pixels.
    add(picker + "btn_show_picker_left.jpg", 14, 60, Icon(Glyph::ArrowLeft, false, 0.9),
        "picker: hide the strip");
    add(picker + "btn_show_picker_left_sel.jpg", 14, 60, Icon(Glyph::ArrowLeft, true, 0.9),
        "picker: hide the strip, hover");
    add(picker + "btn_show_picker_right.jpg", 14, 60, Icon(Glyph::ArrowRight, false, 0.9),
        "picker: show the strip");
    add(picker + "btn_show_picker_right_sel.jpg", 14, 60, Icon(Glyph::ArrowRight, true, 0.9),
        "picker: show the strip, hover");
    add(picker + "arrow_up.bmp", 20, 14, Icon(Glyph::ArrowUp, false, 0.9), "picker: scroll up");
    add(picker + "arrow_up_sel.bmp", 20, 14, Icon(Glyph::ArrowUp, true, 0.9),
        "picker: scroll up, hover");
    add(picker + "arrow_down.bmp", 20, 14, Icon(Glyph::ArrowDown, false, 0.9),
        "picker: scroll down");
    add(picker + "arrow_down_sel.bmp", 20, 14, Icon(Glyph::ArrowDown, true, 0.9),
        "picker: scroll down, hover");

    // Curve panel: time slider, cursor, event points, kind buttons, tree.
    const QString slider = QStringLiteral("Theme/slider/");
    // The time slider track reuses Strip with a greyer gradient over 12 rows, split 5 / 20 / 5.
    add(slider + "slider_bk_left.jpg", 5, 12,
        Strip(QColor(226, 230, 236), QColor(214, 219, 226), true, false),
        "time slider track, left");
    add(slider + "slider_bk_mid.jpg", 20, 12,
        Strip(QColor(226, 230, 236), QColor(214, 219, 226), false, false),
        "time slider track, middle");
    add(slider + "slider_bk_right.jpg", 5, 12,
        Strip(QColor(226, 230, 236), QColor(214, 219, 226), false, true),
        "time slider track, right");
    // The thumb pieces are 5, 10 and 6 pixels wide but identical in content.
    add(slider + "slider_thumb_left.png", 5, 12, SliderThumb(), "time slider thumb, left");
    add(slider + "slider_thumb_mid.png", 10, 12, SliderThumb(), "time slider thumb, middle");
    add(slider + "slider_thumb_right.png", 6, 12, SliderThumb(), "time slider thumb, right");
    add(skin + "curve/time_scale_thumb.png", 9, 40, TimeCursor(), "curve time cursor");
    add(skin + "curve/round_point.png", 22, 22, RoundPoint(), "alarm event point on the curves");
    add(skin + "curve_btn.jpg", 64, 22, Face(QColor(250, 251, 253), QColor(236, 240, 245), kLine),
        "curve kind buttons");
    add(skin + "curve_btn_sel.jpg", 64, 22, Face(QColor(232, 241, 251), kAccentSoft, kAccent),
        "curve kind buttons, active");
    const QString tree = QStringLiteral("Theme/tree/");
    // The tree selection caps are 5 and 6 pixels; the left one carries the 3-pixel bar and the
    // right one the 1-pixel edge.
    add(tree + "item_bk_left.bmp", 5, 24, TreeSelection(true, false), "tree selection, left 5 px");
    add(tree + "item_bk_mid.bmp", 16, 24, TreeSelection(false, false), "tree selection, middle");
    add(tree + "item_bk_right.bmp", 6, 24, TreeSelection(false, true),
        "tree selection, right 6 px");
    add(tree + "tree_normal.png", 10, 10, ClearGlyph(Glyph::TriangleRight, kInk),
        "tree group closed");
    add(tree + "tree_sel.png", 10, 10, ClearGlyph(Glyph::TriangleDown, kAccent), "tree group open");
    return files;
}

// error may be null; a failure is then reported only by the false result.
bool WriteTheme(const QString &binDir, QString *error)
{
    const QDir root(binDir);
    // Stores the message when error is non-null and returns false, so each check can end with
    // return fail(...).
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The README text is collected in memory and written only at the end, after every other file
    // has succeeded.
    QString readme;
    QTextStream list(&readme);
    list << "Skin pictures of the program folder, drawn by tools/themegen.\n"
            "Paths are relative to the program folder.\n\n";

    for (const ThemeFile &file : ThemePictures()) {
        const QString target = root.filePath(file.path);
        // Creates each picture's parent folder, including nested ones such as Theme/curve and
        // Theme/logo; mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return fail(QStringLiteral("cannot create the folder of %1").arg(target));
        // Drawing happens only here; the size check rejects any drawer whose image does not match
        // the listed width and height.
        const QImage image = file.draw(file.width, file.height);
        if (image.width() != file.width || image.height() != file.height)
            return fail(QStringLiteral("%1 drawn at the wrong size").arg(file.path));
        // A failure stops the run; pictures already written stay on disk.
        if (!SavePicture(target, image))
            return fail(QStringLiteral("cannot write %1").arg(target));
        // Each README line holds the path, width x height and usage, separated by two spaces.
        list << file.path << "  " << file.width << "x" << file.height << "  " << file.use << "\n";
    }

    // The spinner is 12 frames of 48x48 from SpinnerFrames.
    const QString gif = root.filePath(QStringLiteral("Theme/loading.gif"));
    if (!WriteAnimatedGif(
            gif, SpinnerFrames(48, 12),
            [] {
                // The palette has 256 steps from the spinner's grey ground to kAccent, the same
                // two ends SpinnerFrames blends between, so every frame colour lies close to an
                // entry.
                std::vector<QColor> palette;
                for (int i = 0; i < 256; ++i)
                    palette.push_back(Mix(QColor(230, 230, 230), kAccent, i / 255.0));
                return palette;
            }(),
            8))
        return fail(QStringLiteral("cannot write %1").arg(gif));
    // Listed by hand because the GIF does not pass through the ThemeFile list.
    list << "Theme/loading.gif  48x48  busy popup animation, 12 frames\n";

    // Theme/Default is created again so the INI writing does not rely on the picture loop having
    // made it; UIStyle.ini goes to binDir itself, not under Theme.
    if (!QDir().mkpath(root.filePath(QStringLiteral("Theme/Default"))) ||
        !WriteText(root.filePath(QStringLiteral("Theme/Default/color_config.ini")),
                   QString::fromLatin1(kColorConfig)) ||
        !WriteText(root.filePath(QStringLiteral("UIStyle.ini")), QString::fromLatin1(kUiStyle)))
        return fail(QStringLiteral("cannot write the theme's INI files"));
    list << "Theme/Default/color_config.ini  popup colours\n"
            "UIStyle.ini  popup theme choice (UI style, skin folder name)\n";

    // The flush moves the stream's buffered text into readme before it is written.
    list.flush();
    if (!WriteText(root.filePath(QStringLiteral("Theme/README")), readme))
        return fail(QStringLiteral("cannot write Theme/README"));
    return true;
}
