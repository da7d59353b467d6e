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

QStringView TWorkbook::NumberTextView(int xf, double value)
{
    m_text.clear();
    AppendNumberText(m_text, xf, value);
    return QStringView(m_text.constData(), m_text.size());
}

QStringView TWorkbook::ErrorTextView(std::uint8_t index)
{
    m_text.clear();
    if (index < ErrorValueTexts.size())
        for (const char* c = ErrorValueTexts[index]; *c; ++c)
            m_text.append(QLatin1Char(*c));
    return QStringView(m_text.constData(), m_text.size());
}

QString TWorkbook::NumberCellText(int xf, double value)
{
    CellTextBuffer text;
    AppendNumberText(text, xf, value);
    return QString(text.constData(), text.size());
}

void TWorkbook::AppendNumberText(CellTextBuffer& out, int xf, double value)
{
    // A stored value that is no number (infinity, NaN) has no text.
    if (!std::isfinite(value))
        return;
    if (xf < 0) {
        AppendGeneralNumberText(out, value);
        return;
    }
    // A cell whose format is not there shows nothing (as any failure below does).
    if (xf >= m_formats.Count())
        return;
    const qsizetype start = out.size();
    try {
        switch (const int index = m_formats.CellFormatAt(xf).NumberFormatIndex) {
        case 11: {
            const QString text = ExponentText(value);
            out.append(text.constData(), text.size());
            return;
        }
        case 12:
        case 13: {
            const QString text = FractionText(index == 12 ? 9 : 99, value);
            out.append(text.constData(), text.size());
            return;
        }
        case 14: AppendShortDateText(out, value); return;
        case 20: AppendShortTimeText(out, value); return;
        default: AppendMaskedNumber(out, index, value); return;
        }
    } catch (...) {
        out.resize(start);
    }
}

void TWorkbook::AppendMaskedNumber(CellTextBuffer& out, int formatIndex, double value)
{
    if (formatIndex == -1) {
        AppendGeneralNumberText(out, value);
        return;
    }
    const QString& mask = m_formats.NumberFormatString(formatIndex);
    if (mask.isEmpty())
        AppendGeneralNumberText(out, value);
    else
        m_sheets.CompiledMask(formatIndex, mask).AppendMaskedNumber(out, value);
}

} // namespace lanhe
