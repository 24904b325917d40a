// Running a reference program (ffprobe, nm, python3, pdfinfo...) from a test.
#pragma once

#include <set>
#include <string>

// What the shell command writes to its standard output; empty when it cannot
// start. *status, when given, receives its wait status (-1 when it could not
// start).
std::string CommandOutput(const std::string &command, int *status = nullptr);
// The text quoted for a POSIX shell.
std::string ShellQuote(const std::string &text);
// The names `nm -D --defined-only` lists for the library; *ok is false when
// nm could not read it (or is not installed).
std::set<std::string> DefinedDynamicSymbols(const std::string &library, bool *ok);
// ffprobe's codec_name, width and height lines for every stream of the file,
// followed by its error messages.
std::string ProbeStreams(const std::string &file);
