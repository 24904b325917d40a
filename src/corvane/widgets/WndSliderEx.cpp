/*
 * Replaces the plain slider's track fill and thumb with three pictures each: two end pieces of
 * fixed size around a middle that takes the rest. Every slot starts as an empty bitmap object, and
 * each Set call replaces all three pictures of its part. A part draws only when all three of its
 * pictures are valid, and a vertical thumb is never drawn.
 */
#include "corvane/widgets/WndSliderEx.h"

#include <QPainter>

namespace
{
// Track end pieces are 5 px; the thumb's end pieces are 5 px on the left and 6 px on the right.
constexpr int kTrackEnd = 5;
constexpr int kThumbLeft = 5;
constexpr int kThumbRight = 6;

void DrawPiece(QPainter &p, CImgBase &picture, int left, int top, int right, int bottom)
{
    const RECT rect{left, top, right, bottom};
    picture.DrawRect(&p, &rect);
}
} // namespace

CWndSliderEx::CWndSliderEx(QWidget *parent) : CWndPickerSlider(parent)
{
    for (auto *pieces : {&m_track, &m_thumb})
        for (auto &piece : *pieces)
            piece = CreateImgObject(IMG_TYPE_BITMAP);
}

CWndSliderEx::~CWndSliderEx() = default;

void CWndSliderEx::LoadPieces(Pieces &pieces, const QString &first, const QString &middle,
                              const QString &last)
{
    // Indexed in step with the pieces: first, middle, last.
    const QString *paths[] = {&first, &middle, &last};
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i] = CreateImgObject(IMG_TYPE_BITMAP); // a failed load leaves no old picture
        pieces[i]->LoadFile(*paths[i]);
    }
}

bool CWndSliderEx::AllValid(const Pieces &pieces)
{
    for (const auto &piece : pieces)
        if (!piece || !piece->IsValid())
            return false;
    return true;
}

void CWndSliderEx::SetBackgroundImages(const QString &left, const QString &middle,
                                       const QString &right)
{
    LoadPieces(m_track, left, middle, right);
    update();
}

void CWndSliderEx::SetThumbImages(const QString &left, const QString &middle, const QString &right)
{
    LoadPieces(m_thumb, left, middle, right);
    update();
}

void CWndSliderEx::DrawBackground(QPainter &p, int left, int top, int right, int bottom,
                                  BOOL vertical)
{
    // With any track picture missing nothing is drawn, not even the base class's fill.
    if (!AllValid(m_track))
        return;
    if (vertical) {
        DrawPiece(p, *m_track[0], left, top, right, top + kTrackEnd);
        DrawPiece(p, *m_track[1], left, top + kTrackEnd, right, bottom - kTrackEnd);
        DrawPiece(p, *m_track[2], left, bottom - kTrackEnd, right, bottom);
        return;
    }
    // A 200-wide track takes pieces over 0..5, 5..195 and 195..200.
    DrawPiece(p, *m_track[0], left, top, left + kTrackEnd, bottom);
    DrawPiece(p, *m_track[1], left + kTrackEnd, top, right - kTrackEnd, bottom);
    DrawPiece(p, *m_track[2], right - kTrackEnd, top, right, bottom);
}

void CWndSliderEx::DrawThumb(QPainter &p, const QRect &thumb, BOOL vertical)
{
    if (vertical || !AllValid(m_thumb))
        return;
    const int left = thumb.x();
    const int right = thumb.x() + thumb.width();
    const int top = thumb.y();
    const int bottom = thumb.y() + thumb.height();
    // A thumb at x 136, 28 wide, covers 136..141, 141..158 and 158..164.
    DrawPiece(p, *m_thumb[0], left, top, left + kThumbLeft, bottom);
    DrawPiece(p, *m_thumb[1], left + kThumbLeft, top, right - kThumbRight, bottom);
    DrawPiece(p, *m_thumb[2], right - kThumbRight, top, right, bottom);
}
