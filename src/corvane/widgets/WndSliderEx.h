// The slider drawn from picture files: three pieces for the track and three
// for the thumb. A part whose three pictures do not all load stays undrawn.
#pragma once

#include "corvane/widgets/WndPickerSlider.h"
#include "uiskin/ImgBase.h"

#include <array>
#include <memory>

class CWndSliderEx : public CWndPickerSlider
{
    Q_OBJECT
public:
    explicit CWndSliderEx(QWidget *parent = nullptr);
    ~CWndSliderEx() override;

    void SetBackgroundImages(const QString &left, const QString &middle, const QString &right);
    void SetThumbImages(const QString &left, const QString &middle, const QString &right);

protected:
    void DrawBackground(QPainter &p, int left, int top, int right, int bottom,
                        BOOL vertical) override;
    void DrawThumb(QPainter &p, const QRect &thumb, BOOL vertical) override;

private:
    using Pieces = std::array<std::unique_ptr<CImgBase>, 3>; // left or top, middle, right or bottom
    static void LoadPieces(Pieces &pieces, const QString &first, const QString &middle,
                           const QString &last);
    static bool AllValid(const Pieces &pieces);

    Pieces m_track;
    Pieces m_thumb;
};
