// The spreadsheet of a GPS export: sheet "GPS", a header row of the eleven
// column names, then one row of text cells per status sample. Written in
// constant memory; the file is complete only after Close.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class CGpsSpreadsheet
{
public:
    // Reserves the file (created exclusively: an existing file is never
    // replaced) and starts the workbook; null when either fails.
    static std::unique_ptr<CGpsSpreadsheet> Create(const QString &path);
    ~CGpsSpreadsheet();
    CGpsSpreadsheet(const CGpsSpreadsheet &) = delete;
    CGpsSpreadsheet &operator=(const CGpsSpreadsheet &) = delete;

    // One row for a status record of length bytes taken at stampUs. Blocks
    // that do not lie wholly within the length leave their cells empty.
    void WriteRow(const void *record, int length, uint64_t stampUs);
    // Writes the file; false when it could not be written.
    bool Close();
    const QString &Path() const { return m_path; }

private:
    CGpsSpreadsheet() = default;
    void WriteCell(int column, const char *text);

    QString m_path;
    lxw_workbook *m_pWorkbook = nullptr;
    lxw_worksheet *m_pSheet = nullptr; // owned by the workbook
    lxw_format *m_pText = nullptr;     // owned by the workbook
    uint32_t m_nRow = 0;
    bool m_bFailed = false;
};
