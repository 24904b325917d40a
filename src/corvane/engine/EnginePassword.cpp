/*
 * Runs an engine open with the stored file passwords. On the UI thread it repeats the open behind
 * a password prompt until the engine stops asking for a password or the user cancels. Afterwards
 * the stored password is cleared unless saving passwords is turned on.
 */
#include "corvane/engine/EnginePassword.h"

#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "corvane/widgets/DlgPassword.h"

#include <QCoreApplication>
#include <QThread>
#include <vector>

namespace
{

constexpr int kNeedsPassword = 2;

bool OnUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object, the code counts as off the UI thread, so no prompt can be
    // shown.
    return app && QThread::currentThread() == app->thread();
}

} // namespace

int OpenWithPasswordRetry(const std::function<int(const FilePassword *, int)> &open)
{
    CSetting *settings = CSetting::GetInstance();
    // A copy: the UI thread may change the list while a worker opens.
    std::vector<FilePassword> list = settings->GetFilePasswords();
    const auto openWith = [&open](const std::vector<FilePassword> &entries) {
        return open(entries.empty() ? nullptr : entries.data(), static_cast<int>(entries.size()));
    };
    int result = openWith(list);
    if (!OnUiThread())
        return result; // a worker never prompts and never writes the settings

    while (result == kNeedsPassword) {
        CDlgPassword prompt;
        if (prompt.DoModal() != IDOK)
            break;
        // The list is read from the settings again before each retry instead of reusing the first
        // copy. Worked: two wrong passwords followed by a right one mean three prompts and four
        // opens.
        list = settings->GetFilePasswords();
        result = openWith(list);
    }
    if (settings->GetSavePassword() == 0) {
        const FilePassword empty{};
        settings->SetFilePassword(empty);
    }
    return result;
}
