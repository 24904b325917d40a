// The application-wide playback keys: seen before any window gets them, also
// inside popups. Keys that act on playback are idle while a modal popup is
// open, so the popup gets them as usual.
#pragma once

#include <QObject>

class QKeyEvent;

// What the keys act on: the main window and its playback view.
class IAppKeyTarget
{
public:
    virtual ~IAppKeyTarget() = default;

    // Leaves full screen or closes; true when the key was used.
    virtual bool OnEscape() = 0;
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
    // True when the key was used up.
    bool HandleKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IAppKeyTarget *m_pTarget = nullptr;
};
