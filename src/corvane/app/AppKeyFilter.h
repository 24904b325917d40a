// The application-wide playback keys: seen before any window gets them, also
// inside popups. Keys that act on playback are idle while a modal popup or a
// menu is open, so the popup gets them as usual, and act only on their way
// to the main window: in a tool window they are that window's. Esc is the
// main window's only when it goes to the main window: an open menu, a
// message box or a tool window answers it itself.
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// What the keys act on: the main window and its playback view.
class IAppKeyTarget
{
public:
    virtual ~IAppKeyTarget() = default;

    // Leaves full screen or closes; true when the key was used.
    virtual bool OnEscape() = 0;
    // The window whose keys these are.
    virtual const QWidget *GetKeyWindow() const = 0;
    virtual void ToggleFullScreen() = 0;
    virtual bool IsVideoPanelVisible() const = 0;
    // Receiver of WM_PLAY_COMMAND.
    virtual QObject *GetPlaybackView() = 0;
};

class CAppKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit CAppKeyFilter(QObject *parent = nullptr) : QObject(parent) {}

    // Null while there is no main window: then every key passes on.
    void SetTarget(IAppKeyTarget *target) { m_pTarget = target; }

    // Play command of a key when the main window has the input, 0 when the
    // key only is swallowed, -1 when the key is not one of the table's.
    static int PlayCommandOf(int key, Qt::KeyboardModifiers modifiers);
    // True when the key, on its way to receiver, was used up.
    bool HandleKey(const QObject *receiver, const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IAppKeyTarget *m_pTarget = nullptr;
};
