/*
 * Reads spreadsheet files through an outside Python with openpyxl, and keeps test output files in
 * one folder under the build tree. SpreadsheetRows asks each candidate interpreter whether it can
 * import openpyxl before running the reading script. ToolsArtifactFolder builds the folder path
 * from CORVANE_BUILD_DIR and creates the folder on each call. KeepToolsArtifact relies on that
 * folder already existing when it copies into it.
 */
#include "ToolsTestUtil.h"

#include "CommandOutput.h"

#include <QDir>
#include <QFile>

QStringList SpreadsheetRows(const QString &path)
{
    // Debian's openpyxl lives with the system python.
    const char *script = "import sys, openpyxl\n"
                         "book = openpyxl.load_workbook(sys.argv[1])\n"
                         "print(book.sheetnames[0])\n"
                         "for row in book.worksheets[0].iter_rows(values_only=True):\n"
                         "    print('|'.join('' if v is None else str(v) for v in row))\n";
    // The system interpreter is tried first, then whichever python3 the PATH finds; the first that
    // imports openpyxl is the only one used.
    for (const char *python : {"/usr/bin/python3", "python3"}) {
        // The probe prints "yes" only when the import succeeds, because of the && and because its
        // errors go to /dev/null.
        if (CommandOutput(std::string(python) + " -c 'import openpyxl' 2>/dev/null && echo yes") !=
            "yes\n")
            continue;
        // ShellQuote passes the script and the path each as one argument. 2>&1 puts any Python
        // error into the output, so a failure shows up in the first row where the sheet name would
        // be.
        const std::string out = CommandOutput(std::string(python) + " -c " + ShellQuote(script) +
                                              " " + ShellQuote(path.toStdString()) + " 2>&1");
        QStringList rows = QString::fromStdString(out).split('\n');
        // The last print ends with a newline, so splitting leaves an empty final entry; it is
        // dropped here. An empty row in the middle of the sheet is kept.
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }
    // No interpreter could import openpyxl, so there is nothing to read.
    return {};
}

QString ToolsArtifactFolder()
{
    const QString folder = QStringLiteral(CORVANE_BUILD_DIR "/test-artifacts/tools");
    // mkpath succeeds when the folder already exists, so calling this on every use is harmless.
    QDir().mkpath(folder);
    return folder;
}

void KeepToolsArtifact(const QString &file, const QString &name)
{
    const QString target = ToolsArtifactFolder() + '/' + name;
    // QFile::copy does not overwrite an existing file, so an earlier copy must be removed first.
    QFile::remove(target);
    QFile::copy(file, target);
}
