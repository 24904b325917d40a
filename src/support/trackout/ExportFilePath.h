// Creating the file of an export under a name no file has yet.
#pragma once

#include <QFile>
#include <memory>
#include <string>

// Creates proposed + extension, or proposed + "_1" + extension, "_2"... for
// the first name that no file has (created exclusively, so a file that
// appears meanwhile is never overwritten). Null when a path would be longer
// than maxBytes or the file cannot be created; *chosen gets the path.
std::unique_ptr<QFile> CreateUniqueFile(const std::string &proposed, const char *extension,
                                        size_t maxBytes, std::string *chosen);
