#include "workbook/Workbook.h"

#include "common/Dialogs.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookRead.h"
#include "workbook/WorkbookUtils.h"

#include <cmath>

namespace lanhe {

TWorkbook::TWorkbook() : m_sheets(*this) {}

void TWorkbook::SetVersion(TExcelVersion version)
{
    m_version = version;
    m_maxRecordLength = version < xvExcel97 ? 2080 : 8224;
}

void TWorkbook::ClearWorkbook()
{
    m_sheets.ClearAllSheets();
    m_formats.ResetCellFormats();
}

void TWorkbook::LoadWorkbook()
{
    ClearWorkbook();
    m_formats.ClearCellFormats();
    auto notice = m_notice ? m_notice : [](const QString& text) { Dialogs().ShowMessage(text); };
    TWorkbookRead reader(*this, notice);
    reader.ReadAllRecords();
}

QStringView TWorkbook::CellTextView(const TCell& cell)
{
    const auto error = [this](std::uint8_t index) -> QStringView {
        m_text = index < ErrorValueTexts.size() ? QString::fromLatin1(ErrorValueTexts[index]) : QString();
        return m_text;
    };
    const auto number = [this](const TCell& c, double value) -> QStringView {
        m_text = NumberCellText(c.XF, value);
        return m_text;
    };
    switch (cell.CellType()) {
    case ctBlank:
        return {};
    case ctFloat:
        return number(cell, static_cast<const TFloatCell&>(cell).Value);
    case ctString:
        return m_sheets.SST().SharedStringView(static_cast<const TStringCell&>(cell).Index);
    case ctBoolean:
        return static_cast<const TBooleanCell&>(cell).Value ? StrTRUE : StrFALSE;
    case ctError:
        return error(static_cast<const TErrorCell&>(cell).ErrorIndex);
    case ctNumberFormula:
        return number(cell, static_cast<const TNumberFormulaCell&>(cell).Value);
    case ctStringFormula:
        return static_cast<const TStringFormulaCell&>(cell).Value;
    case ctBooleanFormula:
        return static_cast<const TBooleanFormulaCell&>(cell).Value ? StrTRUE : StrFALSE;
    case ctErrorFormula:
        return error(static_cast<const TErrorFormulaCell&>(cell).ErrorIndex);
    case ctArrayFormula:
        return number(cell, static_cast<const TArrayFormulaCell&>(cell).Value);
    }
    return {};
}

QString TWorkbook::NumberCellText(int xf, double value)
{
    // A stored value that is no number (infinity, NaN) has no text.
    if (!std::isfinite(value))
        return {};
    if (xf < 0)
        return GeneralNumberText(value);
    try {
        switch (m_formats.CellFormatAt(xf).NumberFormatIndex) {
        case 11: return ExponentText(value);
        case 12: return FractionText(9, value);
        case 13: return FractionText(99, value);
        case 14: return ShortDateText(value);
        case 20: return ShortTimeText(value);
        default: return MaskedNumberText(xf, value);
        }
    } catch (...) {
        return {};
    }
}

QString TWorkbook::MaskedNumberText(int xf, double value)
{
    const int index = m_formats.CellFormatAt(xf).NumberFormatIndex;
    if (index == -1)
        return GeneralNumberText(value);
    const QString& mask = m_formats.NumberFormatString(index);
    if (mask.isEmpty())
        return GeneralNumberText(value);
    return m_sheets.CompiledMask(index, mask).RenderMaskedNumber(value);
}

} // namespace lanhe
