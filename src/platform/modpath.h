// Paths of the running executable and of the shared object holding code.
#pragma once

#include <string>

// Absolute path of the executable (/proc/self/exe), empty on failure.
std::string GetExecutablePath();

// Absolute path of the loaded object (executable or shared library) that
// contains the given address (dladdr); empty on failure. Pass the address of
// any function or static of the module, or nullptr for the executable.
std::string GetModulePathOf(const void *addressInModule);
