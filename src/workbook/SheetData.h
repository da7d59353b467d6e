#pragma once
#include "workbook/CellStorage.h"
#include "workbook/ExcelMask.h"
#include "workbook/SST.h"

#include <QString>
#include <QUtf8StringView>

#include <memory>
#include <vector>

namespace lanhe {

class TWorkbook;

struct RowRecord
{
    std::uint16_t Row = 0;
    std::uint16_t FirstCol = 0;
    std::uint16_t LastCol = 0; // last column + 1
    std::uint16_t Height = 0;
    std::uint16_t Options = 0;
    std::uint16_t XF = 0;
};

// One worksheet: its cells, its ROW records and its used range.
class TSheet
{
public:
    TSheet(TWorkbook& owner, TSST2& sst, int id);

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // Inline, these four: a sheet's cells come through them a million times.
    void SetBlankCell(int col, int row, std::int32_t xf) { Put(row, TCell::Of(std::uint32_t(col), ctBlank, xf, 0)); }
    void SetFloatCell(int col, int row, double value, std::int32_t xf)
    {
        TCell cell = TCell::Of(std::uint32_t(col), ctFloat, xf, 0);
        m_cells.SetNumber(cell, value);
        Put(row, cell);
    }
    // A number cell of an RK value as the file holds it.
    void SetRkCell(int col, int row, std::uint32_t rk, std::int32_t xf) { Put(row, TCell::Of(std::uint32_t(col), ctFloat, xf, rk)); }
    void SetBooleanCell(int col, int row, std::uint8_t value, std::int32_t xf);
    void SetErrorCell(int col, int row, std::uint8_t errorIndex, std::int32_t xf);
    void SetStringCell(int col, int row, QByteArrayView text, TExcelVersion version, std::int32_t xf);
    void SetWideStringCell(int col, int row, QStringView text, std::int32_t xf);
    void SetSharedStringCell(int col, int row, std::uint32_t index, std::int32_t xf)
    {
        Put(row, TCell::Of(std::uint32_t(col), ctString, xf, index));
        m_sst.AddSharedStringRef(index);
    }
    void SetNumberFormulaCell(int col, int row, double value, QByteArray tokens, std::int32_t xf);
    void SetStringFormulaCell(int col, int row, QString value, QByteArray tokens, std::int32_t xf);
    void SetBooleanFormulaCell(int col, int row, std::uint8_t value, QByteArray tokens, std::int32_t xf);
    void SetErrorFormulaCell(int col, int row, std::uint8_t errorCode, QByteArray tokens, std::int32_t xf);
    void SetArrayFormulaCell(int col, int row, QByteArray arrayData, double value, QByteArray tokens, std::int32_t xf);
    // The tokens and cached result of a formula cell (its Index).
    const TFormula& Formula(const TCell& cell) const { return m_formulas[cell.Value]; }
    // The number of a ctFloat cell.
    double Number(const TCell& cell) const { return m_cells.Number(cell); }

    void AddRowRecord(const RowRecord& row) { m_rows.push_back(row); }
    // How many ROW records the file holds for this sheet: a writer may leave blank rows, or every
    // row, without one (LastCellRow tells how far the cells go).
    int RowRecordCount() const { return int(m_rows.size()); }
    const std::vector<RowRecord>& RowRecords() const { return m_rows; }

    // Puts the cells that came out of order in their places: finding and walking see only the
    // cells in their places. The reader runs it once the workbook is read.
    void CompleteCells() { m_cells.Complete(); }
    const TCell* FindCell(int col, int row) const;
    const TCellStorage& Cells() const { return m_cells; }
    // The last row that holds a cell, whatever ROW records and DIMENSIONS say; -1 for none.
    int LastCellRow() const { return m_cells.LastRow(); }
    // The text the cell shows; never raises, "" where there is no cell. CellTextView hands it
    // out without a heap allocation: a view of a text the workbook keeps (shared strings,
    // TRUE/FALSE, formula results) or of its one reused text buffer (numbers, error values),
    // valid until the next cell text of the workbook is rendered and never past a load or a
    // clear. CellText copies it into a string of its own.
    QStringView CellTextView(int col, int row);
    QString CellText(int col, int row) { return CellTextView(col, row).toString(); }
    // Calls visit(column, row, text) for every cell in key order (row by row, column by
    // column); the text view is valid while visit runs. The way to walk a whole sheet.
    template <typename F> void ForEachCellText(F&& visit)
    {
        m_cells.ForEachCell([&](std::uint32_t row, const TCell& cell) { visit(int(cell.Column()), int(row), TextOf(cell)); });
    }
    // Fast path for writers of UTF-8 text (xlsdump): the same walk with the texts in UTF-8.
    // Number texts are put down in UTF-8 directly and the UTF-8 of a text of several cells is
    // made once, where encoding every cell's text on its way out costs a fifth to a third more.
    template <typename F> void ForEachCellUtf8Text(F&& visit)
    {
        m_cells.ForEachCell([&](std::uint32_t row, const TCell& cell) { visit(int(cell.Column()), int(row), Utf8TextOf(cell)); });
    }
    void ClearSheet();

    std::uint16_t UsedFirstCol = 65535;
    std::uint16_t UsedFirstRow = 65535;
    std::uint16_t UsedLastCol = 0;
    std::uint16_t UsedLastRow = 0;

private:
    void Put(int row, TCell cell) { m_cells.StoreCell(std::uint32_t(row), cell); }
    QStringView TextOf(const TCell& cell);
    QUtf8StringView Utf8TextOf(const TCell& cell);
    TFormula& AddFormulaCell(int col, int row, TCellType type, std::int32_t xf, QByteArray tokens);

    TWorkbook& m_owner;
    TSST2& m_sst; // the workbook's shared strings
    QString m_name;
    TCellStorage m_cells;
    std::vector<TFormula> m_formulas;
    std::vector<RowRecord> m_rows;
};

// The sheets of a workbook in file order, with the workbook's shared strings and the compiled
// number-format masks its number texts go through. It always holds at least one sheet.
class TSheets
{
public:
    explicit TSheets(TWorkbook& owner);

    int Count() const { return int(m_sheets.size()); }
    TSheet& SheetByIndex(int index);
    TSheet& Add();
    void ClearAllSheets();

    TSST2& SST() { return m_sst; }
    // The mask compiled from a number-format string; a workbook uses a handful of formats for
    // thousands of cells, so each is compiled once. Raises for a mask the compiler refuses.
    std::shared_ptr<const TExcelMask> CompiledMask(int formatIndex, const QString& mask);

private:
    TWorkbook& m_owner;
    std::vector<std::unique_ptr<TSheet>> m_sheets;
    int m_nextId = 0;
    TSST2 m_sst;
    std::vector<std::pair<QString, std::shared_ptr<const TExcelMask>>> m_masks; // by number-format index
};

} // namespace lanhe
