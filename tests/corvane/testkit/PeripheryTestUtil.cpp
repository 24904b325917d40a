/*
 * Implements the periphery helpers. A timer-driven catcher closes CDlgMsgTip boxes, one call
 * answers the next modal box, and a program folder is seeded with the shipped files from the
 * source tree's res folder (kRes) before the settings singleton is pointed at it and initialised.
 */
#include "PeripheryTestUtil.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/PasswordStore.h"
#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "platform/profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace
{
const QString kRes = QStringLiteral(CORVANE_SOURCE_DIR "/src/corvane/res/");
} // namespace

// Every 10 ms the timer checks whether the active modal widget is a CDlgMsgTip; if so, it counts
// the box and closes it with IDOK. Other modal widgets are left open. The catcher owns the timer,
// so polling ends when the catcher is destroyed.
CMessageCatcher::CMessageCatcher() : m_timer(std::make_unique<QTimer>())
{
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (auto *box = qobject_cast<CDlgMsgTip *>(QApplication::activeModalWidget())) {
            ++m_nCount;
            box->done(IDOK);
        }
    });
    m_timer->start(10);
}

CMessageCatcher::~CMessageCatcher() = default;

QString MessageText(QWidget *box)
{
    // A null widget, or one that is not a CDlgMsgTip, gives an empty string.
    auto *tip = qobject_cast<CDlgMsgTip *>(box);
    return tip ? tip->GetText() : QString();
}

void AnswerNextMessage(QString *text)
{
    WhenModal([text](QWidget *box) {
        if (text)
            *text = MessageText(box);
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->done(IDOK);
    });
}

void InitSettingsInProgramFolder(const QString &programFolder)
{
    QDir().mkpath(programFolder + "language");
    for (const char *name : {"english", "chinese"})
        QFile::copy(kRes + "language/" + name, programFolder + "language/" + name);
    QFile::copy(kRes + "MapType.ini", programFolder + "MapType.ini");
    QFile::copy(kRes + "Player.ini", programFolder + "Player.ini");
    // The settings' ini starts as a copy of the shipped Player.ini, made owner-writable before
    // AUTOCHK is written.
    const QString ini = CSetting::GetIniPath();
    QFile::copy(kRes + "Player.ini", ini);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WritePrivateProfileStringA("SYSTEM", "AUTOCHK", "0", ini.toUtf8().constData());
    CSetting::SetProgramFolder(programFolder);
    CSetting::GetInstance()->SetPasswordStore(
        std::make_unique<CAuthzFileStore>(programFolder + "authz.dat", QByteArray(40, '3')));
    CSetting::GetInstance()->Init({"/opt/corvane/Corvane"});
}

QString ArtifactFolder()
{
    const QString folder = QStringLiteral(CORVANE_BUILD_DIR "/test-artifacts/periphery");
    QDir().mkpath(folder);
    return folder;
}
