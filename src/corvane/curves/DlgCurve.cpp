/*
 * Builds the curve panel: three hidden buttons, the four curve windows and the item tree.
 * ShowCurveWindow is the one place where window visibility changes. Button clicks and
 * OnTreeItemSelected, which the tree calls as its owner, both go through it, so exactly one curve
 * window stays visible. resizeEvent lays the children out over the background that paintEvent
 * draws.
 */
#include "corvane/curves/DlgCurve.h"

#include "corvane/curves/WndCurveTemplate.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/KvxVantorButton.h"
#include "uiskin/DrawHelpers.h"

#include <QPainter>
#include <algorithm>

namespace
{
const char *const kControlIdProperty = "controlId";
} // namespace

CDlgCurve::CDlgCurve(QWidget *parent) : QWidget(parent)
{
    CreateChildren();
}

CDlgCurve::~CDlgCurve()
{
    // The tree must not call back into a half-destroyed panel.
    m_pTree->SetOwner(nullptr);
}

int CDlgCurve::ControlId(const QWidget *child)
{
    // Reads the id stored under kControlIdProperty; a child that never got one also gives 0.
    return child ? child->property(kControlIdProperty).toInt() : 0;
}

void CDlgCurve::CreateChildren()
{
    const QString skin = CSetting::GetInstance()->GetSkinFolder();
    CLanguage *language = CLanguage::GetInstance();
    const struct {
        int id;
        QString text;
        int window;
    } buttons[] = {{kSensorButtonId, language->GetString(10316), kSensorWindow},
                   {kSpeedButtonId, language->GetString(10318), kSpeedWindow},
                   {kIOButtonId, QStringLiteral("IO"), kIOWindow}};
    // The table's rows match m_buttons one to one. The buttons stay hidden, and each can switch
    // windows only through its click handler.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto *button = new CKvxVantorButton(this);
        button->setProperty(kControlIdProperty, buttons[i].id);
        button->SetImages(skin + "curve_btn.jpg", skin + "curve_btn_sel.jpg");
        button->SetText(buttons[i].text);
        button->SetTextColors(RGB(0, 0, 0), RGB(0, 0, 0));
        button->hide();
        const int window = buttons[i].window;
        // window is copied into the lambda, so each button keeps its own curve window number.
        connect(button, &QPushButton::clicked, this, [this, window] { ShowCurveWindow(window); });
        m_buttons[i] = button;
    }

    m_pSpeed = new CWndSpeedCurve(this);
    m_pIO = new CWndIO(this);
    m_pSensor = new CWndSensor(this);
    m_pTemplate = new CWndCurveTemplate(this);
    // The ids 201 to 204 go to the speed, I/O, G-sensor and template windows in that order; the
    // tree takes 205.
    int id = 201;
    for (QWidget *window : {static_cast<QWidget *>(m_pSpeed), static_cast<QWidget *>(m_pIO),
                            static_cast<QWidget *>(m_pSensor), static_cast<QWidget *>(m_pTemplate)})
        window->setProperty(kControlIdProperty, id++);
    // Only the speed window is left visible here; ShowCurveWindow below then sets it as the shown
    // one.
    m_pIO->hide();
    m_pSensor->hide();
    m_pTemplate->hide();

    m_pTree = new CWndTree(this);
    m_pTree->setProperty(kControlIdProperty, kTreeId);
    // The tree calls OnTreeItemSelected through this owner until the destructor clears it.
    m_pTree->SetOwner(this);
    ShowCurveWindow(kSpeedWindow);
}

CWndCurveBase *CDlgCurve::CurveWindow(int n) const
{
    // Every number from kSpeedWindow to kTemplateWindow has a window, so the loops over that range
    // never get null.
    switch (n) {
    case kSpeedWindow:
        return m_pSpeed;
    case kIOWindow:
        return m_pIO;
    case kSensorWindow:
        return m_pSensor;
    case kTemplateWindow:
        return m_pTemplate;
    default:
        return nullptr;
    }
}

void CDlgCurve::ShowCurveWindow(int n)
{
    // An n outside 0..3 hides all four windows.
    for (int i = kSpeedWindow; i <= kTemplateWindow; ++i)
        CurveWindow(i)->setVisible(i == n);
}

int CDlgCurve::GetShownWindow() const
{
    // isHidden reports an explicit hide, so this gives the right answer even before the panel
    // itself is shown.
    for (int i = kSpeedWindow; i <= kTemplateWindow; ++i)
        if (!CurveWindow(i)->isHidden())
            return i;
    return -1;
}

void CDlgCurve::ReloadItems()
{
    m_pTree->ReloadItems();
}

void CDlgCurve::OnFileOpened(const FileInfo &info)
{
    m_pSensor->SetFileStart(info);
    // The speed curve is emptied before it takes the new start, and its time axis is then updated
    // from that start.
    m_pSpeed->Clear();
    m_pSpeed->SetFileStart(info);
    m_pSpeed->UpdateTimeAxis();
    m_pTemplate->SetFileStart(info);
    m_pIO->Clear();
    m_pIO->SetFileStart(info);
    m_pIO->ShowWholeDay();
}

void CDlgCurve::RemoveCurvesAfter(int secondOfDay)
{
    m_pSpeed->RemoveAfter(secondOfDay);
    // The I/O rows take an unsigned second, so a negative one is raised to 0; for example, -5
    // drops everything after second 0.
    m_pIO->RemoveAfter(static_cast<UINT>(std::max(secondOfDay, 0)));
}

void CDlgCurve::OnTreeItemSelected(int statusItemId)
{
    // Three ids pick the speed, I/O or G-sensor window. The nine template items also select their
    // curve in the template window, and any other id changes nothing.
    switch (statusItemId) {
    case 2002:
        ShowCurveWindow(kSpeedWindow);
        return;
    case 2005:
        ShowCurveWindow(kIOWindow);
        return;
    case 2003:
        ShowCurveWindow(kSensorWindow);
        return;
    case 2001:
    case 2004:
    case 3001:
    case 3002:
    case 4001:
    case 4002:
    case 4003:
    case 4004:
    case 4005:
        ShowCurveWindow(kTemplateWindow);
        m_pTemplate->SelectCurve(statusItemId);
        return;
    default: // group headers
        return;
    }
}

void CDlgCurve::RecalcLayout()
{
    // Example: a 1000 x 300 panel puts each curve window at (204, 2) with size 792 x 296, and the
    // tree at (14, 10) with size 180 x 280. The max calls stop sizes from going negative in a tiny
    // panel.
    const int L = 0, T = 0, R = width(), B = height();
    for (int i = kSpeedWindow; i <= kTemplateWindow; ++i)
        CurveWindow(i)->setGeometry(L + 204, T + 2, std::max(R - 4 - (L + 204), 0),
                                    std::max(B - T - 4, 0));
    m_pTree->setGeometry(L + 14, T + 10, 180, std::max(B - T - 20, 0));
}

void CDlgCurve::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CDlgCurve::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int L = 0, T = 0, R = width(), B = height();
    // The layers, from the bottom: a white fill, a 220-pixel grey gradient behind the tree, the
    // rounded frame and its corner marks, then a one-pixel separator at x 200 between the tree and
    // the curve windows.
    FillSolidRect(p, L, T, R, B, RGB(255, 255, 255));
    const RECT band{L, T, L + 220, B};
    FillGradientV(&p, &band, RGB(255, 255, 255), RGB(232, 232, 232));
    DrawRoundRectFrame(p, L, T, R, B, 8, 8, RGB(127, 127, 127));
    DrawCornerMarks(p, L, T, R, B, RGB(230, 230, 230), true, true, true, true);
    const RECT separator{L + 200, T, L + 201, B};
    FillGradientV(&p, &separator, RGB(128, 128, 128), RGB(122, 122, 122));
}
