// Showing folders and files in the desktop's file manager. Paths travel as
// data (a file URL, a D-Bus argument, a program argument), never inside a
// command line.
#pragma once

#include <QString>
#include <functional>

class QObject;

// Opens the folder with the desktop's opener (xdg-open). onFailure runs
// later on this thread, while asker lives, when no program could open it.
void OpenFolderInFileManager(const QString &folder, QObject *asker = nullptr,
                             std::function<void()> onFailure = {});
// The file selected in its folder (org.freedesktop.FileManager1), or the
// folder opened when no file manager answers that call.
void ShowInFileManager(const QString &file, QObject *asker = nullptr,
                       std::function<void()> onFailure = {});
