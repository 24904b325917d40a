// The program's message box on the popup base: icon, text, and the buttons
// of the requested type; the box grows with its text up to the screen, and a
// text taller than that scrolls.
#pragma once

#include "uiskin/DlgPopupBase.h"
#include "uiskin/ImgBase.h"
#include "uiskin/KvxButton.h"

#include <memory>

// Message-box types and answers as the callers know them.
enum MsgBoxType { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4 };
enum MsgBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class QScrollBar;

class CDlgMsgTip : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kIdOk = 1, kIdCancel = 2, kIdNo = 7;

    explicit CDlgMsgTip(int type, QWidget *parent = nullptr);
    ~CDlgMsgTip() override;

    // Stores both and measures the text into lines and columns (a column per
    // character, two for a wide East Asian one; 100 columns to a line).
    void SetText(const QString &text, const QString &caption);
    int DoModal();

    const QString &GetText() const { return m_strText; }
    int GetColumns() const { return m_nColumns; }
    int GetLines() const { return m_nLines; }
    CKvxTextButton *GetButton(int id) const;

    // The smallest box for a text of the given lines and columns.
    static QSize BoxSize(int columns, int lines);
    // The box for the text within a free screen area of this size: at least
    // BoxSize, as large as the text wrapped and measured with the font that
    // draws it (lines of at most 100 average characters), at most the area.
    QSize FitSize(const QSize &available) const;
    // Where the text is drawn, and how far it scrolls (0 when it fits).
    QRect GetTextArea() const;
    int GetScrollRange() const;
    QScrollBar *GetScrollBar() const { return m_pScroll; }

public slots:
    void reject() override;

protected:
    BOOL OnInitDialog() override;
    void OnPopupPaint(QPainter &painter) override;
    void OnPopupSize(int type, int width, int height) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void OnOK();
    void OnNo();
    void OnCancel();
    void PlaceButtons();
    void PlaceScrollBar();
    // The text's height when wrapped to the text area's width.
    int TextHeight(int width) const;

    int m_nType;
    std::unique_ptr<CImgBase> m_pIcon;
    QString m_strCaption;
    QString m_strText;
    int m_nColumns = 30;
    int m_nLines = 3;
    CKvxTextButton *m_pOk = nullptr; // children, owned by Qt
    CKvxTextButton *m_pCancel = nullptr;
    CKvxTextButton *m_pNo = nullptr;
    QScrollBar *m_pScroll = nullptr;
};

// Shows text in a message box of the type and returns the answer.
int ShowMessageTip(const QString &text, int type = MB_OK, QWidget *parent = nullptr,
                   const QString &caption = QString());
