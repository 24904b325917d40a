#include "ExportFilePath.h"

#include <QFileInfo>

std::unique_ptr<QFile> CreateUniqueFile(const std::string &proposed, const char *extension,
                                        size_t maxBytes, std::string *chosen)
{
    if (proposed.empty() || !extension)
        return nullptr;
    for (int n = 0; n < 100000; ++n) {
        const std::string path =
            proposed + (n == 0 ? std::string() : "_" + std::to_string(n)) + extension;
        if (path.size() > maxBytes)
            return nullptr; // never cut: a shortened name was not checked
        auto file = std::make_unique<QFile>(QString::fromStdString(path));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *chosen = path;
            return file;
        }
        if (!QFileInfo::exists(file->fileName()))
            return nullptr; // not there and not creatable: a missing folder, no rights
    }
    return nullptr;
}
