#include "workbook/SheetData.h"

#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

namespace lanhe {

TSheet::TSheet(TWorkbook& owner, int id) : m_owner(owner), m_name(QStringLiteral("Sheet %1").arg(id + 1)) {}

void TSheet::SetBlankCell(int col, int row, std::int32_t xf)
{
    m_cells.AddCell<TBlankCell>(CellKey(col, row), xf);
}

void TSheet::SetFloatCell(int col, int row, double value, std::int32_t xf)
{
    m_cells.AddCell<TFloatCell>(CellKey(col, row), xf, value);
}

void TSheet::SetBooleanCell(int col, int row, std::uint8_t value, std::int32_t xf)
{
    m_cells.AddCell<TBooleanCell>(CellKey(col, row), xf, value);
}

void TSheet::SetErrorCell(int col, int row, std::uint8_t errorIndex, std::int32_t xf)
{
    m_cells.AddCell<TErrorCell>(CellKey(col, row), xf, errorIndex);
}

void TSheet::SetStringCell(int col, int row, QByteArrayView text, TExcelVersion version, std::int32_t xf)
{
    const int index = m_owner.Sheets().SST().AddAnsiSharedString(text, version);
    m_cells.AddCell<TStringCell>(CellKey(col, row), xf, index);
}

void TSheet::SetWideStringCell(int col, int row, QStringView text, std::int32_t xf)
{
    const int index = m_owner.Sheets().SST().AddWideSharedString(text);
    m_cells.AddCell<TStringCell>(CellKey(col, row), xf, index);
}

void TSheet::SetSharedStringCell(int col, int row, std::uint32_t index, std::int32_t xf)
{
    m_cells.AddCell<TStringCell>(CellKey(col, row), xf, index);
    m_owner.Sheets().SST().AddSharedStringRef(index);
}

void TSheet::SetNumberFormulaCell(int col, int row, double value, QByteArray tokens, std::int32_t xf)
{
    m_cells.AddCell<TNumberFormulaCell>(CellKey(col, row), xf, std::move(tokens), value);
}

void TSheet::SetStringFormulaCell(int col, int row, QString value, QByteArray tokens, std::int32_t xf)
{
    m_cells.AddCell<TStringFormulaCell>(CellKey(col, row), xf, std::move(tokens), std::move(value));
}

void TSheet::SetBooleanFormulaCell(int col, int row, std::uint8_t value, QByteArray tokens, std::int32_t xf)
{
    m_cells.AddCell<TBooleanFormulaCell>(CellKey(col, row), xf, std::move(tokens), value);
}

void TSheet::SetErrorFormulaCell(int col, int row, std::uint8_t errorCode, QByteArray tokens, std::int32_t xf)
{
    m_cells.AddCell<TErrorFormulaCell>(CellKey(col, row), xf, std::move(tokens), ErrorCodeToIndex(errorCode));
}

void TSheet::SetArrayFormulaCell(int col, int row, QByteArray arrayData, double value, QByteArray tokens, std::int32_t xf)
{
    m_cells.AddCell<TArrayFormulaCell>(CellKey(col, row), xf, std::move(tokens), value, std::move(arrayData));
}

TCell* TSheet::FindCell(int col, int row)
{
    return m_cells.FindCell(CellKey(col, row));
}

QStringView TSheet::CellTextView(int col, int row)
{
    if (col < 0 || row < 0 || row > 65535)
        return {};
    const TCell* cell = FindCell(col, row);
    return cell ? TextOf(*cell) : QStringView();
}

QStringView TSheet::TextOf(const TCell& cell)
{
    return m_owner.CellTextView(cell);
}

void TSheet::ClearSheet()
{
    UsedFirstCol = 65535;
    UsedFirstRow = 65535;
    UsedLastCol = 0;
    UsedLastRow = 0;
    m_rows.clear();
    m_cells.FreeAllCells();
}

TSheets::TSheets(TWorkbook& owner) : m_owner(owner)
{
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
    m_sheets.push_back(std::make_unique<TSheet>(m_owner, m_nextId++));
    return *m_sheets.back();
}

const TExcelMask& TSheets::CompiledMask(int formatIndex, const QString& mask)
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
        auto compiled = std::make_unique<TExcelMask>();
        compiled->ParseMask(mask);
        slot = {mask, std::move(compiled)};
    }
    return *slot.second;
}

void TSheets::ClearAllSheets()
{
    m_sst.ClearSharedStrings();
    m_masks.clear();
    m_sheets.clear();
    Add();
}

} // namespace lanhe
