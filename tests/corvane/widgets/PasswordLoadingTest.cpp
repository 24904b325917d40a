// Password prompt, busy popup and folder picker.
#include "SkinTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/BrowseFolder.h"
#include "corvane/widgets/DlgLoading.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/DlgPassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Types text character by character as the keyboard would (any script).
void TypeText(QWidget *target, const QString &text)
{
    // Each character goes as a press and a release carrying only its text, with no key code.
    // sendEvent delivers them at once, so the edit applies its limit per character, as it would
    // for real typing.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

} // namespace

TEST(PasswordTest, SaveBoxStartsAsTheSettingsHoldIt)
{
    // Each value is stored in the shared settings before a new prompt is built, so the prompt
    // reads it fresh.
    for (int save : {0, 1}) {
        SCOPED_TRACE(save);
        CSetting::GetInstance()->SetSavePassword(save);
        CDlgPassword prompt;
        prompt.show();
        EXPECT_EQ(prompt.GetSaveBox()->isChecked(), save == 1);
        EXPECT_EQ(prompt.GetSave(), save);
    }
}

// The edit keeps at most 32 characters and 35 bytes of UTF-8. Twenty 3-byte characters stop at 11
// (33 bytes), because a 12th would make 36. Two-byte ones stop at 17 (34 bytes) for the same
// reason.
TEST(PasswordTest, EditKeepsAtMost32CharactersThatFitTheEntry)
{
    struct Case {
        const char *name;
        QString typed;
        int keptChars;
    } cases[] = {
        {"40 ASCII characters", QString(40, 'a'), 32},
        {"32 ASCII characters", QString(32, 'b'), 32},
        {"three-byte characters", QString(20, QChar(0x4E2D)), 11}, // 11 x 3 = 33 <= 35 bytes
        {"two-byte characters", QString(30, QChar(0x00E9)), 17},   // 17 x 2 = 34 bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPassword prompt;
        prompt.show();
        TypeText(prompt.GetEdit(), c.typed);
        EXPECT_EQ(prompt.GetEdit()->text().size(), c.keptChars);
        EXPECT_LE(prompt.GetEdit()->text().toUtf8().size(), 35);
    }
}

// OK on an empty edit must bring up a message box over the prompt. Once that is dismissed, typing
// and OK end the prompt with IDOK and store the password with saving turned off.
TEST(PasswordTest, EmptyPasswordWarnsAndStaysOpenThenOkStoresIt)
{
    CSetting *settings = CSetting::GetInstance();
    settings->ClearFilePassword();
    CDlgPassword prompt;
    bool warned = false;
    WhenModal([&](QWidget *w) {
        QTest::mouseClick(w->findChild<QWidget *>("passwordOk"), Qt::LeftButton);
    });
    // The warning box comes up modal over the prompt; answer it, then type.
    QTimer::singleShot(50, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // qobject_cast gives null when the active modal widget is not a message box, so warned
        // stays false and nothing is pressed.
        warned = qobject_cast<CDlgMsgTip *>(modal) != nullptr;
        if (modal && warned)
            QTest::keyClick(modal, Qt::Key_Escape);
        // The second timer runs after the warning has been dismissed, so the typing goes into the
        // prompt's edit.
        QTimer::singleShot(20, [&] {
            QTest::keyClicks(prompt.GetEdit(), "secret");
            prompt.GetSaveBox()->setChecked(false);
            QTest::mouseClick(prompt.findChild<QWidget *>("passwordOk"), Qt::LeftButton);
        });
    });
    QTimer::singleShot(5000, &prompt, [&prompt] { prompt.done(-1); });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_TRUE(warned);
    EXPECT_EQ(prompt.GetPassword(), QString("secret"));
    EXPECT_TRUE(settings->HasFilePassword());
    EXPECT_EQ(settings->GetSavePassword(), 0);
    // The settings are a shared instance, so the stored password is cleared and saving is set back
    // to 1 for the tests that follow.
    settings->ClearFilePassword();
    settings->SetSavePassword(1);
}

TEST(PasswordTest, CancelEscAndCloseAnswerIdCancel)
{
    CSetting *settings = CSetting::GetInstance();
    settings->ClearFilePassword();
    struct Case {
        const char *way;
        std::function<void(QWidget *)> close;
    } cases[] = {
        {"Cancel button",
         [](QWidget *w) {
             QTest::mouseClick(w->findChild<QWidget *>("passwordCancel"), Qt::LeftButton);
         }},
        {"Esc", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"title bar's close button",
         [](QWidget *w) {
             QTest::mouseClick(w->findChild<QWidget *>("popupClose"), Qt::LeftButton);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        CDlgPassword prompt;
        WhenModal([&](QWidget *w) {
            // Text is typed before closing, so each way of closing must also drop a non-empty
            // entry.
            QTest::keyClicks(prompt.GetEdit(), "typed");
            c.close(w);
        });
        QTimer::singleShot(5000, &prompt, [&prompt] { prompt.done(-1); });
        EXPECT_EQ(prompt.DoModal(), IDCANCEL);
        EXPECT_FALSE(settings->HasFilePassword());
    }
}

TEST(LoadingTest, ShowsTextAndAnimatesWhileShown)
{
    const QString skin = CSetting::GetInstance()->GetSkinFolder();
    const QString built = QString(CORVANE_BIN_DIR) + "/Theme/loading.gif";
    QDir().mkpath(skin);
    // QFile::copy does not overwrite an existing file, so any old copy is removed first. The
    // animation is then expected only when the copy worked.
    QFile::remove(skin + "loading.gif");
    const bool haveGif = QFile::copy(built, skin + "loading.gif");

    CDlgLoading loading;
    // The label's text is the language entry followed by "...".
    EXPECT_EQ(loading.GetTextLabel()->text(), LangText(11119) + "...");
    loading.ShowLoading();
    EXPECT_TRUE(loading.isVisible());
    EXPECT_EQ(loading.IsAnimating(), haveGif);
    const QImage image = loading.grab().toImage();
    EXPECT_COLOR(image, 110, 5, QColor(0xE6, 0xE6, 0xE6));
    loading.HideLoading();
    EXPECT_FALSE(loading.isVisible());
    EXPECT_FALSE(loading.IsAnimating());
    // Removing the picture here lets the second dialog show with no picture file at all.
    QFile::remove(skin + "loading.gif");

    CDlgLoading without; // no picture file: works on with an empty picture
    without.ShowLoading();
    EXPECT_FALSE(without.IsAnimating());
    without.HideLoading();
}

// Accepting with a typed folder returns it and records it as the last path. Cancelling then
// returns an empty path and empties the last path.
TEST(BrowseFolderTest, ChosenFolderThenCancelEmptiesTheResult)
{
    TempProgramFolder folder;
    QDir().mkpath(folder.Path() + "records");
    CBrowseFolder browse;
    WhenModal(
        [&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            // selectFile leaves the name box alone once it has the focus,
            // so type the folder into it as a user would.
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(folder.Path() + "records");
            static_cast<QDialog *>(dialog)->accept();
        },
        50);
    const QString chosen = browse.Browse(folder.Path(), nullptr);
    // The result is compared in QDir::cleanPath form, so Browse returns a cleaned path rather than
    // the exact text typed.
    EXPECT_EQ(chosen, QDir::cleanPath(folder.Path() + "records"));
    EXPECT_EQ(browse.GetLastPath(), chosen);

    WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, 50);
    EXPECT_TRUE(browse.Browse(QString(), nullptr).isEmpty());
    EXPECT_TRUE(browse.GetLastPath().isEmpty());
}
