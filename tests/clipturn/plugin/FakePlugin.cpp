// A record-file plug-in for the plug-in manager tests. It answers from
// files in the folder it is asked about and notes each question there, so
// the test sees which plug-ins were asked and in which order.
#include "reelfmt_api.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Appends a "tag question" line to asked.txt in the folder; if the file cannot be opened, the note
// is silently lost.
void Note(const std::string &folder, const char *what)
{
    if (FILE *f = fopen((folder + "/asked.txt").c_str(), "a")) {
        fprintf(f, "%s %s\n", PLUGIN_TAG, what);
        fclose(f);
    }
}

// Returns the integer in "<folder>/<tag>.<kind>", or 1 when that file is absent or does not begin
// with a number. A plug-in therefore refuses unless the test writes it a value.
int Answer(const std::string &folder, const char *kind)
{
    int value = 1;
    if (FILE *f = fopen((folder + "/" + PLUGIN_TAG + "." + kind).c_str(), "r")) {
        if (fscanf(f, "%d", &value) != 1)
            value = 1;
        fclose(f);
    }
    return value;
}

} // namespace

extern "C" {

CORVANE_EXPORT int REELFMT_Initialize(void)
{
    return 0;
}
CORVANE_EXPORT int REELFMT_UnInitialize(void)
{
    return 0;
}

CORVANE_EXPORT int REELFMT_CheckFileName(const char *path)
{
    const std::string p(path ? path : "");
    const std::string ext = std::string(".") + PLUGIN_TAG;
    // Answers 0 only when the path is longer than "." plus the tag and ends with it; a bare ".tag"
    // or a null path gives 1.
    return p.size() > ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0 ? 0 : 1;
}

CORVANE_EXPORT int REELFMT_CheckFolder(const char *folder, const FilePassword *, int, int,
                                       TerminalInfo *terminal, IOName *)
{
    Note(folder, "check");
    if (terminal)
        snprintf(terminal->szText[0], sizeof(terminal->szText[0]), "%s", PLUGIN_TAG);
    return Answer(folder, "check");
}

// Notes the day folder and hands the callback one otherwise empty group whose count is 1; the
// search itself always answers 0.
CORVANE_EXPORT int REELFMT_SearchFile(const char *day, void *user, SearchFileCallBack callback)
{
    Note(day, "searchfile");
    FileGroup group = {};
    group.nCount = 1;
    if (callback)
        callback(&group, user);
    return 0;
}

#ifdef WITH_SEARCH_EVENT
CORVANE_EXPORT int REELFMT_SearchEvent(const char *day, void *, SearchEventCallBack)
{
    Note(day, "searchevent");
    return 0;
}
#endif

// On a 0 answer the handle owns a heap copy of the path, which FECloseFile uses for its note and
// then deletes. Any other answer leaves the handle unset.
CORVANE_EXPORT int REELFMT_FEOpenFile(const char *path, int, const FilePassword *, int, int,
                                      void **handle)
{
    Note(path, "open");
    const int answer = Answer(path, "open");
    if (answer == 0)
        *handle = new std::string(path); // the folder, for the close note
    return answer;
}

CORVANE_EXPORT int REELFMT_FECloseFile(void *handle)
{
    auto *folder = static_cast<std::string *>(handle);
    // A null handle answers 1 without noting anything.
    if (folder == nullptr)
        return 1;
    Note(*folder, "close");
    delete folder;
    return 0;
}

CORVANE_EXPORT int REELFMT_FECopyFile(const char *, const char *target, BOOL failIfExists)
{
    // Writes the failIfExists value as text into the target instead of copying, so a test can read
    // what was passed; the call answers 0 even when the target cannot be opened.
    if (FILE *f = fopen(target, "w")) {
        fprintf(f, "%d", failIfExists);
        fclose(f);
    }
    return 0;
}
}
