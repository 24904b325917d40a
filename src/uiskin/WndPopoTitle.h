// Title bar of a popup: theme gradient, the popup's caption and a close button.
#pragma once

#include "uiskin/KvxButton.h"
#include "uiskin/WndChildBase.h"

class CWndPopoTitle : public CWndChildBase
{
    Q_OBJECT
public:
    static constexpr int kCloseButtonId = 2000;

    explicit CWndPopoTitle(QWidget *parent, BOOL bottomBar = FALSE);

    void SetTitleHeight(int height) { m_nTitleHeight = height; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    CKvxButton *GetCloseButton() const { return m_pClose; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void DrawCaption(QPainter &painter);

private:
    CKvxButton *m_pClose = nullptr; // child, owned by Qt
    BOOL m_bBottomBar = FALSE;
    int m_nTitleHeight = 30;
};
