/*
 * Holds one worksheet's cells in TCellStorage by row. String cells hold indexes into the
 * workbook's shared TSST2, and formula cells hold indexes into the sheet's formula list. TSheet
 * turns a cell into text through its owning TWorkbook for numbers, booleans and errors, and
 * through the SST for strings. TSheets owns the sheets, the one SST they share and a cache of
 * compiled number-format masks by format index.
 */
#include "workbook/SheetData.h"

#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

namespace lanhe {

// Default names count from 1: id 0 becomes "Sheet 1".
TSheet::TSheet(TWorkbook& owner, TSST2& sst, int id) : m_owner(owner), m_sst(sst), m_name(QStringLiteral("Sheet %1").arg(id + 1)) {}

void TSheet::SetBooleanCell(int col, int row, std::uint8_t value, std::int32_t xf)
{
    Put(row, TCell::Of(std::uint32_t(col), ctBoolean, xf, value));
}

void TSheet::SetErrorCell(int col, int row, std::uint8_t errorIndex, std::int32_t xf)
{
    Put(row, TCell::Of(std::uint32_t(col), ctError, xf, errorIndex));
}

void TSheet::SetStringCell(int col, int row, QByteArrayView text, TExcelVersion version, std::int32_t xf)
{
    // The SST may hand back an existing entry; the cell's Value is that index.
    const auto index = std::uint32_t(m_sst.AddAnsiSharedString(text, version));
    Put(row, TCell::Of(std::uint32_t(col), ctString, xf, index));
}

void TSheet::SetWideStringCell(int col, int row, QStringView text, std::int32_t xf)
{
    const auto index = std::uint32_t(m_sst.AddWideSharedString(text));
    Put(row, TCell::Of(std::uint32_t(col), ctString, xf, index));
}

// The formula's index is the list size before the new one is added, stored as the cell's Value.
// The returned reference lasts only until the next formula is added, since the vector may
// reallocate.
TFormula& TSheet::AddFormulaCell(int col, int row, TCellType type, std::int32_t xf, QByteArray tokens)
{
    const auto index = std::uint32_t(m_formulas.size());
    m_formulas.emplace_back().Tokens = std::move(tokens);
    Put(row, TCell::Of(std::uint32_t(col), type, xf, index));
    return m_formulas.back();
}

void TSheet::SetNumberFormulaCell(int col, int row, double value, QByteArray tokens, std::int32_t xf)
{
    AddFormulaCell(col, row, ctNumberFormula, xf, std::move(tokens)).Number = value;
}

void TSheet::SetStringFormulaCell(int col, int row, QString value, QByteArray tokens, std::int32_t xf)
{
    AddFormulaCell(col, row, ctStringFormula, xf, std::move(tokens)).Text = std::move(value);
}

void TSheet::SetBooleanFormulaCell(int col, int row, std::uint8_t value, QByteArray tokens, std::int32_t xf)
{
    AddFormulaCell(col, row, ctBooleanFormula, xf, std::move(tokens)).Byte = value;
}

void TSheet::SetErrorFormulaCell(int col, int row, std::uint8_t errorCode, QByteArray tokens, std::int32_t xf)
{
    // The file's error code becomes an index, the same kind of value SetErrorCell stores, so both
    // reach ErrorTextView alike.
    AddFormulaCell(col, row, ctErrorFormula, xf, std::move(tokens)).Byte = ErrorCodeToIndex(errorCode);
}

void TSheet::SetArrayFormulaCell(int col, int row, QByteArray arrayData, double value, QByteArray tokens, std::int32_t xf)
{
    TFormula& formula = AddFormulaCell(col, row, ctArrayFormula, xf, std::move(tokens));
    formula.Number = value;
    formula.ArrayData = std::move(arrayData);
}

const TCell* TSheet::FindCell(int col, int row) const
{
    return m_cells.FindCell(std::uint32_t(col), std::uint32_t(row));
}

QStringView TSheet::CellTextView(int col, int row)
{
    // Negative and out-of-range positions are turned away before the unsigned conversion in
    // FindCell.
    if (col < 0 || row < 0 || row > 65535)
        return {};
    const TCell* cell = FindCell(col, row);
    return cell ? TextOf(*cell) : QStringView();
}

QStringView TSheet::TextOf(const TCell& cell)
{
    switch (cell.CellType()) {
    case ctBlank:
        return {};
    case ctFloat:
        // Numbers are shown through the cell's XF by the workbook.
        return m_owner.NumberTextView(cell.XF(), m_cells.Number(cell));
    case ctString:
        return m_sst.SharedStringView(cell.Value);
    case ctBoolean:
        return cell.Value ? m_owner.StrTRUE : m_owner.StrFALSE;
    case ctError:
        return m_owner.ErrorTextView(std::uint8_t(cell.Value));
    case ctNumberFormula:
    case ctArrayFormula:
        return m_owner.NumberTextView(cell.XF(), Formula(cell).Number);
    case ctStringFormula:
        return Formula(cell).Text;
    case ctBooleanFormula:
        return Formula(cell).Byte ? m_owner.StrTRUE : m_owner.StrFALSE;
    case ctErrorFormula:
        return m_owner.ErrorTextView(Formula(cell).Byte);
    }
    // Any other cell type shows as empty.
    return {};
}

// Numbers and SST strings have their own UTF-8 paths; every other cell's UTF-16 text is converted
// by the workbook.
QUtf8StringView TSheet::Utf8TextOf(const TCell& cell)
{
    switch (cell.CellType()) {
    case ctFloat:
        return m_owner.NumberUtf8View(cell.XF(), m_cells.Number(cell));
    case ctNumberFormula:
    case ctArrayFormula:
        return m_owner.NumberUtf8View(cell.XF(), Formula(cell).Number);
    case ctString:
        return m_sst.SharedStringUtf8View(cell.Value);
    default:
        return m_owner.Utf8View(TextOf(cell));
    }
}

void TSheet::ClearSheet()
{
    // The used range is reset to first 65535 and last 0, first past last, so it reads as empty.
    // The name is kept.
    UsedFirstCol = 65535;
    UsedFirstRow = 65535;
    UsedLastCol = 0;
    UsedLastRow = 0;
    m_rows.clear();
    m_cells.FreeAllCells();
    m_formulas.clear();
}

TSheets::TSheets(TWorkbook& owner) : m_owner(owner)
{
    // Starting with one sheet keeps the rule that there is always at least one.
    Add();
}

TSheet& TSheets::SheetByIndex(int index)
{
    if (index < 0 || index >= Count())
        RaiseListIndex(index);
    return *m_sheets[std::size_t(index)];
}

TSheet& TSheets::Add()
{
    // m_nextId is not reset by ClearAllSheets, so the sheet made after a clear keeps counting its
    // default name on.
    m_sheets.push_back(std::make_unique<TSheet>(m_owner, m_sst, m_nextId++));
    return *m_sheets.back();
}

// Slots grow with the format index. A slot is reused when its text matches: sharing the same data
// with the same size counts as equal, otherwise the strings are compared. A new text at the same
// index recompiles, and holders of the old shared_ptr keep that mask.
std::shared_ptr<const TExcelMask> TSheets::CompiledMask(int formatIndex, const QString& mask)
{
    if (formatIndex < 0)
        RaiseListIndex(formatIndex);
    if (std::size_t(formatIndex) >= m_masks.size())
        m_masks.resize(std::size_t(formatIndex) + 1);
    auto& slot = m_masks[std::size_t(formatIndex)];
    // The same shared text is the same mask: no need to compare it character by character.
    const bool same = slot.second && (slot.first.constData() == mask.constData() ? slot.first.size() == mask.size()
                                                                                  : slot.first == mask);
    if (!same) {
        auto compiled = std::make_shared<TExcelMask>();
        compiled->ParseMask(mask);
        slot = {mask, std::move(compiled)};
    }
    return slot.second;
}

void TSheets::ClearAllSheets()
{
    m_sst.ClearSharedStrings();
    m_masks.clear();
    m_sheets.clear();
    // Adding a sheet after clearing keeps the at-least-one-sheet rule.
    Add();
}

} // namespace lanhe
