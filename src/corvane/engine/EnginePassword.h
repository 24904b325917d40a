// The password retry around an engine open: while the engine answers that a
// password is needed, the user is asked; the remembered password is then
// forgotten unless the user chose to keep it.
#pragma once

#include "reelfmt_api.h"

#include <functional>

// open(passwords, count) is one engine open with the current remembered
// passwords. On the UI thread a prompt is shown for every answer 2 (cancel
// gives 2). Off the UI thread there is no prompt and no setting is written.
int OpenWithPasswordRetry(const std::function<int(const FilePassword *, int)> &open);
