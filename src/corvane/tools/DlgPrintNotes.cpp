/*
 * The notes window beside the report. It shows the selected picture, takes plain-text notes, and
 * passes Print and Save on to the report that owns it. Before printing, CollectLines takes a
 * snapshot of the notes as the edit box's visual lines, and DrawNotesPage draws them as the second
 * page under a stretched copy of the picture; DrawTitle is shared with the report's page. Escape,
 * or closing this window, closes the owner too.
 */
#include "corvane/tools/DlgPrintNotes.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/tools/DlgGetPicture.h"
#include "corvane/tools/PrintWnd.h"
#include "corvane/widgets/WndImg.h"
#include "uiskin/KvxButton.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace
{

constexpr int kPrintTextId = 11107;
constexpr int kSaveTextId = 11114;
// In points, so that the printed size holds at any printer resolution (80
// and 50 pixels of a 600-dpi page).
constexpr double kTitleFontPoints = 9.6;
constexpr double kNoteFontPoints = 6.0;

} // namespace

// The owner is both the Qt parent and the report that Print and Save call back into.
CDlgPrintNotes::CDlgPrintNotes(CDlgGetPicture *owner) : CDlgPopupBase(owner), m_pOwner(owner)
{
    setObjectName(QStringLiteral("reportNotes"));
}

BOOL CDlgPrintNotes::OnInitDialog()
{
    m_pPrint = new CKvxTextButton(this);
    m_pPrint->setObjectName(QStringLiteral("printButton"));
    m_pNotes = new QTextEdit(this);
    m_pNotes->setObjectName(QStringLiteral("notesEdit"));
    // Plain text only, so the text of each block is exactly what gets printed.
    m_pNotes->setAcceptRichText(false);
    m_pPicture = new CWndImg(this);
    m_pSave = new CKvxTextButton(this);
    m_pSave->setObjectName(QStringLiteral("saveButton"));
    CDlgPopupBase::OnInitDialog();
    SetTitle(LangText(kTitleTextId));
    for (CKvxTextButton *button : {m_pPrint, m_pSave}) {
        button->SetImages();
        button->setAutoDefault(false); // Enter never presses a button here
    }
    m_pPrint->SetText(LangText(kPrintTextId));
    m_pSave->SetText(LangText(kSaveTextId));
    connect(m_pPrint, &QAbstractButton::clicked, this, [this] { OnPrint(); });
    connect(m_pSave, &QAbstractButton::clicked, this, [this] { m_pOwner->SavePicture(); });
    RecalcLayout();
    return TRUE;
}

void CDlgPrintNotes::OnPopupSize(int, int, int)
{
    RecalcLayout();
}

void CDlgPrintNotes::RecalcLayout()
{
    if (!m_pPicture)
        return;
    const int width = this->width() - 20;
    // The picture keeps a 352 by 240 shape: width 540 gives a height of 368.
    const int pictureHeight = width * 240 / 352;
    m_pPicture->setGeometry(10, 30, std::max(0, width), std::max(0, pictureHeight));
    const int buttonHeight = m_pPrint->height();
    m_pNotes->setGeometry(10, 30 + pictureHeight + 30, std::max(0, width),
                          std::max(0, height() - pictureHeight - buttonHeight - 120));
    const int buttonTop = height() - buttonHeight - 30;
    m_pPrint->move(this->width() - 10 - m_pPrint->width(), buttonTop);
    // Save sits 30 to the left of Print and has the same size.
    m_pSave->setGeometry(m_pPrint->x() - 30 - m_pPrint->width(), buttonTop, m_pPrint->width(),
                         buttonHeight);
}

void CDlgPrintNotes::SetPicture(const QString &path)
{
    m_strPicture = path;
    // A picture that fails to load clears the view instead of leaving the previous image, while
    // m_strPicture still keeps the path for printing.
    if (m_pPicture && !m_pPicture->SetImagePath(path))
        m_pPicture->ClearImage();
}

void CDlgPrintNotes::CollectLines()
{
    m_lines.clear();
    if (!m_pNotes)
        return;
    QTextDocument *document = m_pNotes->document();
    // Forcing the layout gives each block's QTextLayout its lines; a block that was never laid out
    // reports no lines.
    document->documentLayout()->documentSize(); // lays the whole text out
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        // A block without lines is added whole, so blank lines in the notes stay blank on paper.
        if (!layout || layout->lineCount() == 0) {
            m_lines.append(text);
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Each wrapped line becomes its own printed line, with trailing spaces from the wrap
            // point trimmed.
            QString piece = text.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            m_lines.append(piece);
        }
    }
}

void CDlgPrintNotes::OnPrint(QPrinter *printer)
{
    // The snapshot is taken before printing because DrawNotesPage reads only m_lines.
    CollectLines();
    m_pOwner->PrintReport(printer);
}

void CDlgPrintNotes::DrawTitle(QPainter &painter, const QRect &page, int *y, const QString &text)
{
    painter.save();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(kTitleFontPoints);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    // Metrics are taken for the painter's device, so the point size comes out in that device's
    // pixels.
    const QFontMetrics metrics(font, painter.device());
    const int x = page.left() + page.width() / 2 - metrics.horizontalAdvance(text) / 2;
    painter.drawText(x, *y + metrics.ascent(), text);
    *y += metrics.height();
    painter.restore();
}

void CDlgPrintNotes::DrawNotesPage(QPainter &painter, const QRect &page, double sx, double sy)
{
    const int gap = ToDevicePixels(10, sy);
    int y = page.top() + ToDevicePixels(60, sy);
    DrawTitle(painter, page, &y, LangText(kTitleTextId));
    y += 2 * gap;

    const int margin = ToDevicePixels(78, sx);
    const int left = page.left() + margin;
    const int width = page.left() + page.width() - margin - left;
    const int screenWidth = m_pPicture ? m_pPicture->width() : 0;
    const int screenHeight = m_pPicture ? m_pPicture->height() : 0;
    // The on-screen aspect of the picture is kept: a view 540 by 368 drawn 4000 wide becomes
    // 368*4000/540 = 2725 high.
    const int height = screenWidth > 0 && width > 0 ? screenHeight * width / screenWidth : 0;
    if (height > 0)
        DrawBitmapFileStretched(painter, m_strPicture, left, y, left + width, y + height);

    painter.save();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(kNoteFontPoints);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const int ascent = QFontMetrics(font, painter.device()).ascent();
    y += height + gap;
    for (const QString &line : m_lines) {
        painter.drawText(margin, y + ascent, line);
        // Each line moves down by the same fixed step, whatever the text's height.
        y += ToDevicePixels(24, sy);
    }
    painter.restore();
}

void CDlgPrintNotes::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // the notes box takes Enter itself; elsewhere it does nothing
        return;
    case Qt::Key_Escape:
        // Escape closes the owner and then still reaches the base key handling.
        m_pOwner->close();
        break;
    default:
        break;
    }
    CDlgPopupBase::keyPressEvent(event);
}

void CDlgPrintNotes::closeEvent(QCloseEvent *event)
{
    CDlgPopupBase::closeEvent(event);
    // Closing the notes window closes the report as well.
    m_pOwner->close();
}
