// Helpers of the tool tests: reading their files with outside programs and
// keeping one of each for a look.
#pragma once

#include <QString>
#include <QStringList>

// The rows of the sheet as openpyxl reads them, cells joined by '|' (an
// empty cell is empty text); the first entry is the sheet's name, or the
// error. Empty when no python with openpyxl is there.
QStringList SpreadsheetRows(const QString &path);
// build/test-artifacts/tools (created).
QString ToolsArtifactFolder();
// Copies file into the artifact folder as name.
void KeepToolsArtifact(const QString &file, const QString &name);
