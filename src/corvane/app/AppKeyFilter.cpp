#include "corvane/app/AppKeyFilter.h"

#include "corvane/widgets/PrivateMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

int CAppKeyFilter::PlayCommandOf(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Space:
        return 1115; // play / pause
    case Qt::Key_PageUp:
        return 1149; // previous recording
    case Qt::Key_PageDown:
        return 1148; // next recording
    case Qt::Key_Left:
        return 1145; // slower
    case Qt::Key_Right:
        return 1144; // faster
    case Qt::Key_Up:
        return 5175; // volume up one step
    case Qt::Key_Down:
        return 5176; // volume down one step
    case Qt::Key_M:
        return 1125; // sound on / off
    case Qt::Key_S:
        return (modifiers & Qt::ControlModifier) ? 1116 : 0; // stop
    case Qt::Key_Home:
    case Qt::Key_End:
        return 0;
    default:
        return -1;
    }
}

bool CAppKeyFilter::HandleKey(const QObject *receiver, const QKeyEvent *event)
{
    if (!m_pTarget)
        return false;
    const int key = event->key();
    if (key == Qt::Key_F1)
        return true; // help is never shown
    // An open menu has the input and closes on Esc itself.
    if (QApplication::activePopupWidget())
        return false;
    if (key == Qt::Key_Escape) {
        // Any other window (a message box, a tool window that hides on Esc
        // and goes on with its job) answers Esc itself.
        const auto *widget = qobject_cast<const QWidget *>(receiver);
        if (!widget || widget->window() != m_pTarget->GetKeyWindow())
            return false;
        return m_pTarget->OnEscape();
    }
    // A modal popup has the input: the rows below are the main window's.
    if (QApplication::activeModalWidget())
        return false;
    if (key == Qt::Key_F11) {
        if (m_pTarget->IsVideoPanelVisible())
            m_pTarget->ToggleFullScreen();
        return true;
    }
    const int command = PlayCommandOf(key, event->modifiers());
    if (command < 0)
        return false;
    // In a tool window (conversion, GPS export, batch) the arrows, Space and
    // the rest are that window's own.
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    if (!widget || widget->window() != m_pTarget->GetKeyWindow())
        return false;
    if (command > 0)
        PostWndMessage(m_pTarget->GetPlaybackView(), WM_PLAY_COMMAND, static_cast<WPARAM>(command),
                       0);
    return true;
}

bool CAppKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on their way to a widget; a key that is passed on
    // reaches the filter again for each parent it propagates to, where it is
    // passed on again.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return HandleKey(watched, static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}
