#include "corvane/engine/EnginePassword.h"

#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/DlgPassword.h"

#include <QCoreApplication>
#include <QThread>

namespace
{

constexpr int kNeedsPassword = 2;

bool OnUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

int OpenWithPasswordRetry(const std::function<int(const FilePassword *, int)> &open)
{
    CSetting *settings = CSetting::GetInstance();
    int count = 0;
    const FilePassword *list = settings->GetFilePasswords(&count);
    int result = open(list, count);
    if (!OnUiThread())
        return result; // a worker never prompts and never writes the settings

    while (result == kNeedsPassword) {
        CDlgPassword prompt;
        if (prompt.DoModal() != IDOK)
            break;
        list = settings->GetFilePasswords(&count);
        result = open(list, count);
    }
    if (settings->GetSavePassword() == 0) {
        const FilePassword empty{};
        settings->SetFilePassword(empty);
    }
    return result;
}
