// A private Xvfb for the display tests: started once per test process on a
// free display number (Xvfb picks it with -displayfd), DISPLAY pointed at it.
#pragma once

#include <string>

namespace glasspan_test
{

// Starts the server on first use. False (with a reason) when Xvfb is absent
// or does not start; tests then skip.
bool EnsureXvfb(std::string *reason);

} // namespace glasspan_test
