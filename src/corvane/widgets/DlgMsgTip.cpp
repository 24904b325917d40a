#include "corvane/widgets/DlgMsgTip.h"

#include "corvane/foundation/Language.h"
#include "uiskin/DrawHelpers.h"
#include "uiskin/GlobalFont.h"
#include "uiskin/PathManager.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <algorithm>
#include <unicode/uchar.h>

namespace
{

constexpr int kMaxLineColumns = 100;
constexpr int kMinColumns = 30;
constexpr int kMinLines = 3;
constexpr int kMaxLines = 50;

// Columns a line takes: one per character, two for the wide characters of
// East Asian scripts, which are drawn about twice as wide.
int LineColumns(QStringView line)
{
    int columns = 0;
    for (const char32_t c : line.toUcs4()) {
        const int width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        columns += (width == U_EA_WIDE || width == U_EA_FULLWIDTH) ? 2 : 1;
    }
    return columns;
}

} // namespace

CDlgMsgTip::CDlgMsgTip(int type, QWidget *parent)
    : CDlgPopupBase(parent), m_nType(type), m_pIcon(CreateImgObject(1))
{
    m_pIcon->LoadFile(PopupThemeFolder() + QStringLiteral("msg_tip.png"));
    m_pOk = new CKvxTextButton(this);
    m_pCancel = new CKvxTextButton(this);
    m_pNo = new CKvxTextButton(this);
    m_pOk->setObjectName(QStringLiteral("msgOk"));
    m_pCancel->setObjectName(QStringLiteral("msgCancel"));
    m_pNo->setObjectName(QStringLiteral("msgNo"));
    connect(m_pOk, &QAbstractButton::clicked, this, &CDlgMsgTip::OnOK);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CDlgMsgTip::OnCancel);
    connect(m_pNo, &QAbstractButton::clicked, this, &CDlgMsgTip::OnNo);
}

CDlgMsgTip::~CDlgMsgTip() = default;

QSize CDlgMsgTip::BoxSize(int columns, int lines)
{
    return QSize(columns * 6 + 120, lines * 13 + 135);
}

void CDlgMsgTip::SetText(const QString &text, const QString &caption)
{
    m_strText = text;
    m_strCaption = caption;
    long lines = 0;
    int columns = kMinColumns;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        const int length = LineColumns(piece);
        if (length <= kMaxLineColumns) {
            ++lines;
            columns = std::max(columns, length);
        } else {
            lines += (length + kMaxLineColumns - 1) / kMaxLineColumns;
            columns = kMaxLineColumns;
        }
    }
    m_nLines = static_cast<int>(std::clamp<long>(lines, kMinLines, kMaxLines));
    m_nColumns = columns;
}

CKvxTextButton *CDlgMsgTip::GetButton(int id) const
{
    switch (id) {
    case kIdOk:
        return m_pOk;
    case kIdCancel:
        return m_pCancel;
    case kIdNo:
        return m_pNo;
    default:
        return nullptr;
    }
}

BOOL CDlgMsgTip::OnInitDialog()
{
    CDlgPopupBase::OnInitDialog();
    for (CKvxTextButton *button : {m_pOk, m_pCancel, m_pNo}) {
        button->hide();
        button->SetImages();
    }
    SetTitle(m_strCaption);
    const QSize size = BoxSize(m_nColumns, m_nLines);
    setFixedSize(size);
    if (QScreen *screen = (parentWidget() ? parentWidget()->screen() : this->screen()))
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    PlaceButtons();
    // Enter and Space answer OK wherever the focus is.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    m_pOk->setFocus();
    return TRUE;
}

void CDlgMsgTip::PlaceButtons()
{
    m_pOk->show();
    switch (m_nType) {
    case MB_OK:
        m_pOk->SetText(LangText(10001));
        m_pOk->move((width() - m_pOk->width()) / 2, height() - 12 - m_pOk->height());
        break;
    case MB_YESNOCANCEL:
        m_pOk->SetText(LangText(11117));
        m_pNo->SetText(LangText(11118));
        m_pCancel->SetText(LangText(10003));
        m_pNo->show();
        m_pCancel->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pNo, m_pCancel});
        break;
    case MB_YESNO:
        m_pOk->SetText(LangText(11117));
        m_pNo->SetText(LangText(11118));
        m_pNo->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pNo});
        break;
    default: // OK and Cancel for every other type
        m_pOk->SetText(LangText(10001));
        m_pCancel->SetText(LangText(10003));
        m_pCancel->show();
        CenterCtrlsAtBottom(this, {m_pOk, m_pCancel});
        break;
    }
}

void CDlgMsgTip::OnPopupSize(int, int, int)
{
    if (m_pOk && m_pOk->isVisible())
        PlaceButtons();
}

void CDlgMsgTip::OnPopupPaint(QPainter &painter)
{
    m_pIcon->Draw(&painter, 50, 70, -1, -1);
    if (m_strText.isEmpty())
        return;
    painter.setFont(CGlobalFont::GetNormalFont());
    painter.setPen(QColor(0x3C, 0x3C, 0x3C));
    const QRectF area(QPointF(100, 75), QPointF(width() - 20, height() - 60));
    // Lines break between words, and inside a word too long for a line
    // rather than cutting it off. Tabs expand; '&' is shown as it is.
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(area, m_strText, option);
}

bool CDlgMsgTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            OnOK();
            return true;
        }
    }
    return CDlgPopupBase::eventFilter(watched, event);
}

void CDlgMsgTip::OnOK()
{
    done(m_nType == MB_YESNOCANCEL || m_nType == MB_YESNO ? IDYES : IDOK);
}

void CDlgMsgTip::OnNo()
{
    done(IDNO);
}

void CDlgMsgTip::OnCancel()
{
    reject();
}

void CDlgMsgTip::reject()
{
    // Esc, the title bar's close button and Cancel end here.
    switch (m_nType) {
    case MB_OK:
        done(IDOK);
        break;
    case MB_YESNO:
        done(IDNO);
        break;
    default:
        done(IDCANCEL);
        break;
    }
}

int CDlgMsgTip::DoModal()
{
    return exec();
}

int ShowMessageTip(const QString &text, int type, QWidget *parent, const QString &caption)
{
    CDlgMsgTip box(type, parent);
    box.SetText(text, caption);
    return box.DoModal();
}
