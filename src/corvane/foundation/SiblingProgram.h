// The sibling program that plays the record folders of an older recorder
// family: the folder goes to it in "TEMP_DIR.INI" beside it.
#pragma once

#include <QString>

// The sibling's folder under the program folder ("oldplay/").
QString GetSiblingFolder(const QString &programFolder);
// Writes [DIROPEN] DIR = folder into the hand-off file and starts the
// program (by its absolute path, no arguments, in its own folder, without a
// shell). False when the program is missing, not executable, or did not
// start.
bool HandFolderToSibling(const QString &programFolder, const QString &folder);
