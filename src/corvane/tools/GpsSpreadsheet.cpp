/*
 * Writes the spreadsheet of a GPS export with libxlsxwriter. Create reserves the path with an
 * exclusive open, starts a constant-memory workbook with one sheet and writes the header row.
 * WriteRow turns each status record into eleven text cells, and Close finishes the file. A failed
 * cell write or close only sets m_bFailed, so a lost cell shows up in Close's result and nowhere
 * earlier. The destructor calls Close, so a sheet dropped without it is still written out.
 */
#include "corvane/tools/GpsSpreadsheet.h"

#include "reelfmt_status.h"

#include <QFile>
#include <charconv>
#include <string>
#include <xlsxwriter.h>

namespace
{

// Column order matches the cell indices of WriteRow: 0 to 6 come from the GPS block, 7 to 10 from
// the sensor block.
const char *const kColumns[] = {"TIME",      "VALID", "LON", "LAT", "ANGLE", "SPEED",
                                "SPEEDUNIT", "X",     "Y",   "Z",   "UNIT"};

// Six decimals with a full stop whatever the locale.
std::string Fixed6(double value)
{
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    // A failed conversion gives an empty string, which WriteCell turns into a blank cell.
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

} // namespace

std::unique_ptr<CGpsSpreadsheet> CGpsSpreadsheet::Create(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    QFile reserve(path);
    // NewOnly fails when the file already exists; the empty file is closed at once so that
    // libxlsxwriter can write the same path when the workbook closes.
    if (!reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return nullptr;
    reserve.close();
    std::unique_ptr<CGpsSpreadsheet> sheet(new CGpsSpreadsheet);
    sheet->m_path = path;
    lxw_workbook_options options = {};
    // Constant memory flushes each row as it goes, so rows must come in rising order; m_nRow only
    // ever grows.
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    sheet->m_pWorkbook = workbook_new_opt(name.constData(), &options);
    if (sheet->m_pWorkbook)
        sheet->m_pSheet = workbook_add_worksheet(sheet->m_pWorkbook, "GPS");
    // Covers a failed workbook as well as a failed sheet. reset runs Close first, so any file the
    // workbook writes on closing is removed afterwards and a failed start leaves nothing behind.
    if (!sheet->m_pSheet) {
        sheet.reset();
        QFile::remove(path);
        return nullptr;
    }
    sheet->m_pText = workbook_add_format(sheet->m_pWorkbook);
    // Every cell, written or blank, gets the text number format "@".
    format_set_num_format(sheet->m_pText, "@");
    for (int c = 0; c < 11; ++c)
        sheet->WriteCell(c, kColumns[c]);
    // The header went into row 0; sample rows start at 1.
    sheet->m_nRow = 1;
    return sheet;
}

CGpsSpreadsheet::~CGpsSpreadsheet()
{
    Close();
}

void CGpsSpreadsheet::WriteCell(int column, const char *text)
{
    // Empty text still writes a formatted blank so the column keeps its text format; an error
    // marks the sheet failed, but writing goes on.
    const lxw_error error =
        text && *text ? worksheet_write_string(m_pSheet, m_nRow, lxw_col_t(column), text, m_pText)
                      : worksheet_write_blank(m_pSheet, m_nRow, lxw_col_t(column), m_pText);
    if (error != LXW_NO_ERROR)
        m_bFailed = true;
}

void CGpsSpreadsheet::WriteRow(const void *record, int length, uint64_t stampUs)
{
    // After Close the row is dropped without a trace.
    if (!m_pWorkbook)
        return;
    // A negative length is read as zero bytes, so by the header's rule no block fits and the row
    // comes out as eleven blanks.
    const StatusBlocks blocks = ReadStatusBlocks(record, length > 0 ? size_t(length) : 0);
    std::string cells[11];
    if (const auto &gps = blocks.gps) {
        // Microseconds divided by 100000, which gives tenths of a second: 12345678 gives 123.
        cells[0] = std::to_string(stampUs / 100000u);
        cells[1] = std::to_string(gps->nValid);
        cells[2] = Fixed6(gps->dLongitude);
        cells[3] = Fixed6(gps->dLatitude);
        cells[4] = std::to_string(unsigned(gps->wCourse));
        cells[5] = std::to_string(unsigned(gps->wSpeed));
        cells[6] = std::to_string(gps->nSpeedUnit);
    }
    if (const auto &sensor = blocks.sensor) {
        cells[7] = std::to_string(sensor->x);
        cells[8] = std::to_string(sensor->y);
        cells[9] = std::to_string(sensor->z);
        cells[10] = std::to_string(sensor->scale);
    }
    for (int c = 0; c < 11; ++c)
        WriteCell(c, cells[c].c_str());
    ++m_nRow;
}

bool CGpsSpreadsheet::Close()
{
    // A second Close returns the same result without touching the file.
    if (!m_pWorkbook)
        return !m_bFailed;
    const lxw_error error = workbook_close(m_pWorkbook); // frees the workbook in any case
    m_pWorkbook = nullptr;
    m_pSheet = nullptr;
    m_pText = nullptr;
    if (error != LXW_NO_ERROR)
        m_bFailed = true;
    return !m_bFailed;
}
