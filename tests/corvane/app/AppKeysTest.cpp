// The application-wide keys: the play command each key posts, keys that are
// only swallowed, a modal popup that keeps its keys, and Esc, which closes
// only what has the input.
#include "corvane/app/AppKeyFilter.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Stands in for the main window. It records the wParam of each WM_PLAY_COMMAND, counts Esc and
// full-screen calls, and gives itself as the key window and the playback view.
class FakeTarget : public QWidget, public IAppKeyTarget
{
public:
    std::vector<WPARAM> commands;
    int escapes = 0;
    int fullScreenToggles = 0;
    // The value OnEscape returns. False makes the filter treat Esc as unused and let it pass on.
    bool escapeUsed = true;

    bool OnEscape() override
    {
        ++escapes;
        return escapeUsed;
    }
    const QWidget *GetKeyWindow() const override { return this; }
    void ToggleFullScreen() override { ++fullScreenToggles; }
    bool IsVideoPanelVisible() const override { return true; }
    QObject *GetPlaybackView() override { return this; }

protected:
    bool event(QEvent *e) override
    {
        // Only play commands are taken here, and every other event goes to QWidget.
        if (GetWndMessage(e) == WM_PLAY_COMMAND) {
            commands.push_back(static_cast<CWndMessageEvent *>(e)->WParam());
            return true;
        }
        return QWidget::event(e);
    }
};

// Records the keys that reach it.
class KeySink : public QWidget
{
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys.push_back(e->key()); }
};

class AppKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A field of the main window: the player's keys are the main window's.
        sink.setParent(&target);
        // Installed on the application, so the filter sees key events for every widget before they
        // arrive.
        filter.SetTarget(&target);
        qApp->installEventFilter(&filter);
    }
    void TearDown() override { qApp->removeEventFilter(&filter); }

    // Sends a key press to the widget; the posted commands are delivered.
    void Press(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &press);
        // Commands are posted to the target, so they are delivered here before the test reads
        // commands.
        QCoreApplication::sendPostedEvents(&target);
    }

    // Declared before sink: members are destroyed in reverse order, so sink, a child of target,
    // goes first and is not deleted again by its parent.
    FakeTarget target;
    CAppKeyFilter filter;
    KeySink sink;
};

TEST_F(AppKeysTest, EachKeyPostsItsPlayCommand)
{
    // Each key, with Ctrl only for S, must post exactly one command and must not reach the widget.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        WPARAM command;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, 1115},    {Qt::Key_PageUp, Qt::NoModifier, 1149},
        {Qt::Key_PageDown, Qt::NoModifier, 1148}, {Qt::Key_Left, Qt::NoModifier, 1145},
        {Qt::Key_Right, Qt::NoModifier, 1144},    {Qt::Key_Up, Qt::NoModifier, 5175},
        {Qt::Key_Down, Qt::NoModifier, 5176},     {Qt::Key_M, Qt::NoModifier, 1125},
        {Qt::Key_S, Qt::ControlModifier, 1116},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        target.commands.clear();
        Press(&sink, c.key, c.modifiers);
        EXPECT_EQ(target.commands, std::vector<WPARAM>{c.command});
        EXPECT_TRUE(sink.keys.empty()) << "the key went on to the window";
    }
}

TEST_F(AppKeysTest, SAloneHomeEndAndF1AreSwallowedWithoutACommand)
{
    for (int key : {int(Qt::Key_S), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_F1)}) {
        SCOPED_TRACE(key);
        Press(&sink, key);
        EXPECT_TRUE(target.commands.empty());
        EXPECT_TRUE(sink.keys.empty());
    }
    Press(&sink, Qt::Key_A);
    EXPECT_EQ(sink.keys, std::vector<int>{Qt::Key_A}) << "other keys pass on";
}

TEST_F(AppKeysTest, EscapeGoesToTheMainWindowAndF11TogglesFullScreen)
{
    auto *field = new KeySink;
    field->setParent(&target);
    Press(field, Qt::Key_Escape);
    EXPECT_EQ(target.escapes, 1);
    EXPECT_TRUE(field->keys.empty());
    // When OnEscape reports Esc as unused, the same key reaches the field.
    target.escapeUsed = false;
    Press(field, Qt::Key_Escape);
    EXPECT_EQ(field->keys, std::vector<int>{Qt::Key_Escape}) << "an unused Esc passes on";
    Press(field, Qt::Key_F11);
    EXPECT_EQ(target.fullScreenToggles, 1);
}

TEST_F(AppKeysTest, EscapeInAnOpenMenuOrAnotherWindowIsTheirs)
{
    target.show();
    // A menu of the main window, open: Esc closes it and nothing else.
    QMenu menu(&target);
    menu.addAction("Play");
    menu.popup(target.mapToGlobal(QPoint(10, 10)));
    // Space in an open popup posts nothing, and Esc closes the menu without calling OnEscape.
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    Press(&menu, Qt::Key_Space);
    EXPECT_TRUE(target.commands.empty());
    Press(&menu, Qt::Key_Escape);
    EXPECT_EQ(target.escapes, 0);
    EXPECT_FALSE(menu.isVisible());

    // A window of its own beside the main window (a tool window): it hides
    // on Esc, the main window hears nothing.
    QDialog tool(&target);
    auto *field = new KeySink;
    field->setParent(&tool);
    tool.show();
    // The tool dialog is not modal. Esc in its field goes to the field, and Esc on the dialog
    // hides it, with OnEscape never called.
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    Press(field, Qt::Key_Escape);
    EXPECT_EQ(target.escapes, 0);
    EXPECT_EQ(field->keys, std::vector<int>{Qt::Key_Escape});
    Press(&tool, Qt::Key_Escape);
    EXPECT_EQ(target.escapes, 0);
    EXPECT_TRUE(tool.isHidden());

    Press(&target, Qt::Key_Escape);
    EXPECT_EQ(target.escapes, 1) << "the main window's own Esc";
}

TEST_F(AppKeysTest, PlayerKeysInAToolWindowAreThatWindows)
{
    // A tool window beside the main window (conversion, GPS export) with a
    // time field that has the input: its arrows step the field.
    target.show();
    QDialog tool(&target);
    auto *field = new KeySink;
    field->setParent(&tool);
    tool.show();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    const std::vector<int> keys = {Qt::Key_Down,  Qt::Key_Up,       Qt::Key_Left, Qt::Key_Right,
                                   Qt::Key_Space, Qt::Key_PageDown, Qt::Key_M,    Qt::Key_Home};
    for (int key : keys)
        Press(field, key);
    // Ctrl+S is recorded as Key_S. No player key posts a command while the tool window's field has
    // the keys.
    Press(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(target.commands.empty());
    std::vector<int> expected = keys;
    expected.push_back(Qt::Key_S);
    EXPECT_EQ(field->keys, expected);

    // Keys in the main window still post commands while the tool dialog stays open.
    Press(&sink, Qt::Key_Down);
    EXPECT_EQ(target.commands, std::vector<WPARAM>{5176}) << "the main window's own Down";
}

TEST_F(AppKeysTest, ModalPopupGetsSpaceAndArrowsButF1StaysSwallowed)
{
    QDialog popup;
    auto *field = new KeySink;
    field->setParent(&popup);
    // Application-modal, so it becomes the active modal widget and the filter leaves its keys
    // alone.
    popup.setWindowModality(Qt::ApplicationModal);
    popup.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &popup);

    Press(field, Qt::Key_Space);
    Press(field, Qt::Key_Left);
    Press(field, Qt::Key_S, Qt::ControlModifier);
    Press(field, Qt::Key_F11);
    EXPECT_TRUE(target.commands.empty());
    EXPECT_EQ(target.fullScreenToggles, 0);
    EXPECT_EQ(field->keys, (std::vector<int>{Qt::Key_Space, Qt::Key_Left, Qt::Key_S, Qt::Key_F11}));
    // F1 stays swallowed in the popup, so the field still holds four keys.
    Press(field, Qt::Key_F1);
    EXPECT_EQ(field->keys.size(), 4u);
    // Once the popup is hidden, no modal widget is active and the main window's keys post commands
    // again.
    popup.hide();

    Press(&sink, Qt::Key_Space);
    EXPECT_EQ(target.commands, std::vector<WPARAM>{1115}) << "the main window has the keys again";
}

TEST_F(AppKeysTest, WithoutAMainWindowEveryKeyPassesOn)
{
    // With no target, every key passes through, F1 included.
    filter.SetTarget(nullptr);
    Press(&sink, Qt::Key_Space);
    Press(&sink, Qt::Key_F1);
    EXPECT_EQ(sink.keys, (std::vector<int>{Qt::Key_Space, Qt::Key_F1}));
}

} // namespace
