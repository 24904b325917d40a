// Flat pictograms for the skin, drawn into any square in one colour.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

enum class Glyph {
    Play,
    Pause,
    Stop,
    Slower,
    Faster,
    PriorSection,
    NextSection,
    Capture,
    Convert,
    Gps,
    Report,
    Window1,
    Window4,
    Window9,
    FullScreen,
    ZoomIn,
    ZoomOut,
    ClipMark,
    Sound,
    SoundOff,
    Minimise,
    Maximise,
    Restore,
    Close,
    Settings,
    Folder,
    Film,
    Info,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    TriangleRight,
    TriangleDown,
    Camera,
    Logo,
};

// Draws glyph centred in box, scaled to its smaller side.
void DrawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
