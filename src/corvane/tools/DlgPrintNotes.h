// The report's notes window: the chosen channel picture, the notes box and
// the Print and Save-as buttons; it draws the printed notes page. Owned by
// the report window, which it closes when it is closed.
#pragma once

#include "uiskin/DlgPopupBase.h"

#include <QStringList>

class CDlgGetPicture;
class CKvxTextButton;
class CWndImg;
class QPrinter;
class QTextEdit;

class CDlgPrintNotes : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kTitleTextId = 11106;

    explicit CDlgPrintNotes(CDlgGetPicture *owner);

    // Shows the picture file and remembers it for the printed page.
    void SetPicture(const QString &path);
    const QString &GetPicturePath() const { return m_strPicture; }
    // The notes as the box shows them, one entry per wrapped line.
    void CollectLines();
    const QStringList &GetNoteLines() const { return m_lines; }
    // Print: the lines, then the owner's print job (printer: a ready one,
    // else the print dialog asks).
    void OnPrint(QPrinter *printer = nullptr);

    void DrawNotesPage(QPainter &painter, const QRect &page, double sx, double sy);
    // A page title centred at *y in Arial of 80 device pixels; *y grows by
    // its height.
    static void DrawTitle(QPainter &painter, const QRect &page, int *y, const QString &text);

    QTextEdit *GetNotesEdit() const { return m_pNotes; }
    CWndImg *GetPictureWindow() const { return m_pPicture; }
    CKvxTextButton *GetPrintButton() const { return m_pPrint; }
    CKvxTextButton *GetSaveButton() const { return m_pSave; }

protected:
    BOOL OnInitDialog() override;
    void OnPopupSize(int, int width, int height) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RecalcLayout();

    CDlgGetPicture *m_pOwner;           // the parent
    CKvxTextButton *m_pPrint = nullptr; // children, owned by Qt
    QTextEdit *m_pNotes = nullptr;
    CWndImg *m_pPicture = nullptr;
    CKvxTextButton *m_pSave = nullptr;
    QStringList m_lines;
    QString m_strPicture;
};
