// Image push button of the main window's bars and panels: a normal and an
// active picture, per-state text colours, its own font and text position,
// and a selected look.
#pragma once

#include "platform/wintypes.h"
#include "uiskin/ImgBase.h"

#include <QFont>
#include <QPushButton>
#include <memory>

class CKvxVantorButton : public QPushButton
{
    Q_OBJECT
public:
    enum DrawState { StateNormal = 0, StateActive = 1, StatePressed = 2, StateDisabled = 3 };

    explicit CKvxVantorButton(QWidget *parent = nullptr);
    ~CKvxVantorButton() override;

    // Normal also serves when disabled, active for hover and pressed.
    void SetImages(const QString &normal, const QString &active);
    void SetTextColors(COLORREF normal, COLORREF active);
    void SetText(const QString &text);
    void SetFontSize(int height, int weight);
    void SetTextLeft(int x);
    void SetTextTop(int y);
    void SetSelected(BOOL selected);
    BOOL IsSelected() const { return m_bSelected; }

    int GetDrawState() const;
    COLORREF GetTextColor(int state) const { return m_crText[state]; }
    const QFont &GetFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetHover(bool hover);

    std::unique_ptr<CImgBase> m_images[4];
    COLORREF m_crText[4] = {0xFFFFFF, 0xFF0000, 0xFF0000, 0xFFFFFF};
    QString m_strText;
    QFont m_font;
    int m_nTextLeft = -1;
    int m_nTextTop = -1;
    BOOL m_bSelected = FALSE;
    bool m_bHover = false;
};
