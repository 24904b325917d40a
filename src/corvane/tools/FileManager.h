// Showing folders and files in the desktop's file manager. Paths travel as
// data (a file URL, a D-Bus argument), never inside a command line.
#pragma once

#include <QString>

void OpenFolderInFileManager(const QString &folder);
// The file selected in its folder (org.freedesktop.FileManager1), or the
// folder opened when no file manager answers that call.
void ShowInFileManager(const QString &file);
