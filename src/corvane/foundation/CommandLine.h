// Command lines: splitting a line into pieces and starting programs.
#pragma once

#include <QString>
#include <QStringList>

// Cuts the line at every blank that directly follows a double quote; each
// piece is trimmed of quotes, then of blanks, at both ends; empty pieces are
// dropped. A quoted program path and quoted arguments become pieces; blanks
// inside quotes or between unquoted words do not cut.
void SplitCommandLine(const QString &line, QStringList &pieces);

// Starts program with its arguments as a detached process (no shell, the
// caller's environment and folder); nothing for an empty program. Returns
// whether it started; nobody waits for it.
bool StartProcess(const QString &program, const QStringList &arguments = {});
