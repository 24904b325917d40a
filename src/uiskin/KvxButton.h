// Owner-drawn push button: one picture per state (normal, hover, pressed,
// disabled) stretched over the button, with an optional centred text.
#pragma once

#include "platform/wintypes.h"
#include "uiskin/ImgBase.h"

#include <QFont>
#include <QPushButton>
#include <memory>

class CKvxButton : public QPushButton
{
    Q_OBJECT
public:
    enum DrawState { StateNormal = 0, StateHover = 1, StatePressed = 2, StateDisabled = 3 };

    explicit CKvxButton(QWidget *parent = nullptr);
    ~CKvxButton() override;

    // With normal and pressed given: hover defaults to pressed, disabled to
    // normal. Without them the popup theme's default button skin is used.
    // The button then takes the normal picture's size.
    virtual void SetImages(const QString &normal = QString(), const QString &pressed = QString(),
                           const QString &hover = QString(), const QString &disabled = QString());
    // A null text stands for "no text" and becomes a single space.
    void SetText(const QString &text);
    void SetAltText(const QString &text);
    void SetSelectedLook(BOOL selected);
    void SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled);
    void SetBold(BOOL bold);
    void SetTextPos(int x, int y);
    void SetCustomFont(const QFont &font);

    int GetDrawState() const;
    BOOL IsHovering() const { return m_bHover; }
    const QString &GetNormalText() const { return m_strText; }

protected:
    virtual void OnHoverEnter() {}
    virtual void OnHoverLeave() {}
    // The text shown in a draw state.
    virtual QString GetStateText(int state) const;
    virtual void DrawItem(QPainter &painter);

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyWindowText();
    void TrackHover(const QPoint &pos);
    void SetHover(bool hover);

    std::unique_ptr<CImgBase> m_images[4];
    QString m_strText;
    QString m_strAltText;
    int m_nTextX = -1;
    int m_nTextY = -1;
    BOOL m_bSelectedLook = FALSE;
    COLORREF m_crHover = 0;
    COLORREF m_crNormal = 0;
    COLORREF m_crDisabled = 0x7F7F7F;
    BOOL m_bBold = FALSE;
    std::unique_ptr<QFont> m_customFont;
    bool m_bHover = false;
};

// The same button; an empty state text falls back to the window text.
class CKvxTextButton : public CKvxButton
{
    Q_OBJECT
public:
    using CKvxButton::CKvxButton;

protected:
    QString GetStateText(int state) const override;
};
