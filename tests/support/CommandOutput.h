// Running a reference program (ffprobe, python3, pdfinfo...) from a test.
#pragma once

#include <string>

// What the shell command writes to its standard output; empty when it cannot start.
std::string CommandOutput(const std::string &command);
// The text quoted for a POSIX shell.
std::string ShellQuote(const std::string &text);
