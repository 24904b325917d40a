/*
 * Runs shell commands through popen and collects their standard output, and quotes text for a
 * POSIX shell. On top of these it builds calls to nm and ffprobe, whose arguments pass through
 * ShellQuote.
 */
#include "CommandOutput.h"

#include <cstdio>
#include <memory>
#include <sstream>

std::string CommandOutput(const std::string &command, int *status)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    char buffer[4096];
    // The loop reads in 4096-byte pieces until fread returns 0, which happens at end of output or
    // on a read error.
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        out.append(buffer, n);
    // pclose gives the raw wait status, not the exit code, and that status is what goes to
    // *status.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return out;
}

std::string ShellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes
        // 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::set<std::string> DefinedDynamicSymbols(const std::string &library, bool *ok)
{
    int status = -1;
    std::istringstream lines(
        CommandOutput("nm -D --defined-only " + ShellQuote(library) + " 2>/dev/null", &status));
    *ok = status == 0;
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Lines with fewer than three fields are skipped.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

std::string ProbeStreams(const std::string &file)
{
    return CommandOutput(
        "ffprobe -v error -show_entries stream=codec_name,width,height -of default=nw=1 " +
        ShellQuote(file) + " 2>&1");
}
