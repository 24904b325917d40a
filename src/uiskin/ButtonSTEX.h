// Flat button drawing one of four state bitmaps (black is transparent) with
// an optional one-line overlay text and a selected look.
#pragma once

#include "platform/wintypes.h"

#include <QFont>
#include <QImage>
#include <QPushButton>

class CButtonSTEX : public QPushButton
{
    Q_OBJECT
public:
    explicit CButtonSTEX(QWidget *parent = nullptr);

    // Bitmaps 1 to 4 (hover, normal, selected, disabled as the owner uses
    // them); a missing file leaves that slot empty. FALSE when a loaded
    // bitmap is unusable; then every slot is released.
    BOOL SetBitmaps(const QString &path1, const QString &path2 = QString(),
                    const QString &path3 = QString(), const QString &path4 = QString());
    // A null text takes the window text. The geometry values are kept for
    // callers; the overlay is always centred.
    void SetOverlayText(const QString &text, BOOL centreH = FALSE, BOOL centreV = FALSE,
                        int left = 0, int top = 0, int spare1 = 40, int spare2 = 22,
                        COLORREF foreOut = 0, COLORREF foreIn = 0);
    void SetSelected(BOOL selected);
    BOOL IsSelected() const { return m_bSelected; }
    const QString &GetOverlayText() const { return m_strOverlay; }

    // Which bitmap slot (0..3) the current state draws, -1 for none.
    int GetDrawSlot() const;
    BOOL IsHovering() const { return m_bHover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SetHover(bool hover);

    QImage m_bitmaps[4]; // ARGB with black made transparent
    QImage m_grey;       // grey copy of the first bitmap, for a missing fourth
    bool m_bHover = false;
    BOOL m_bSelected = FALSE;
    QString m_strOverlay;
    QFont m_overlayFont;
    bool m_bOverlay = false;
    COLORREF m_crForeOut = 0xEFDFCF;
    COLORREF m_crForeIn = 0xFFFFFF;
};
