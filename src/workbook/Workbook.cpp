/*
 * Loads a workbook and renders the text its number and error cells show. Each number text starts
 * at StyleOf, which takes a TNumberStyle cached per XF index in m_styles and worked out by
 * WorkOutStyleOf on first use. The whole cache is dropped when the format list's generation or
 * count changes. AppendNumberText writes the general form and fixed notation into either buffer,
 * and other forms only in UTF-16. The view methods reuse m_text and m_bytes, so each call
 * overwrites the text of the previous view.
 */
#include "workbook/Workbook.h"

#include "common/Dialogs.h"
#include "workbook/ExcelMask.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookRead.h"
#include "workbook/WorkbookUtils.h"

#include <cmath>
#include <type_traits>

namespace lanhe {

TWorkbook::TWorkbook() : m_sheets(*this) {}

void TWorkbook::SetVersion(TExcelVersion version)
{
    m_version = version;
    // The reader's loop skips whole any record whose data is longer than this: 2080 bytes for
    // versions ordered below xvExcel97, and 8224 from xvExcel97 on.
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

const TWorkbook::TNumberStyle TWorkbook::kGeneralStyle(TNumberStyle::nsGeneral);
const TWorkbook::TNumberStyle TWorkbook::kNoStyle(TNumberStyle::nsNone);

// The result is false only when Char is char and the style needs AppendFormattedText; nothing has
// been put down then, so the caller can render UTF-16 instead. A non-finite value and the nsNone
// and nsUnknown kinds give an empty text and true.
template <typename Char> inline bool TWorkbook::AppendNumberText(TTextBuffer<Char>& out, int xf, double value)
{
    // A stored value that is no number (infinity, NaN) has no text, nor has a cell whose format
    // is not there.
    if (!std::isfinite(value))
        return true;
    const TNumberStyle& style = StyleOf(xf);
    switch (style.Kind) {
    case TNumberStyle::nsGeneral: AppendGeneralNumberText(out, value); return true;
    case TNumberStyle::nsFixed: TExcelMask::AppendPlainFixed(out, value, {style.Decimals, style.Thousands}); return true;
    case TNumberStyle::nsNone:
    case TNumberStyle::nsUnknown: return true;
    default: break;
    }
    // The branch is discarded for char, because AppendFormattedText writes only to a UTF-16
    // buffer.
    if constexpr (std::is_same_v<Char, char>) {
        return false;
    } else {
        AppendFormattedText(out, style, value);
        return true;
    }
}

void TWorkbook::AppendFormattedText(CellTextBuffer& out, const TNumberStyle& style, double value)
{
    const qsizetype start = out.size();
    try {
        switch (style.Kind) {
        case TNumberStyle::nsMask: style.Mask->AppendMaskedNumber(out, value); return;
        case TNumberStyle::nsExponent: {
            const QString text = ExponentText(value);
            out.append(text.constData(), text.size());
            return;
        }
        case TNumberStyle::nsFraction9:
        case TNumberStyle::nsFraction99: {
            const QString text = FractionText(style.Kind == TNumberStyle::nsFraction9 ? 9 : 99, value);
            out.append(text.constData(), text.size());
            return;
        }
        case TNumberStyle::nsShortDate: AppendShortDateText(out, value); return;
        case TNumberStyle::nsShortTime: AppendShortTimeText(out, value); return;
        default: return;
        }
    } catch (...) {
        // What cannot be shown shows nothing.
        out.resize(start);
    }
}

QStringView TWorkbook::NumberTextView(int xf, double value)
{
    m_text.clear();
    AppendNumberText(m_text, xf, value);
    return QStringView(m_text.constData(), m_text.size());
}

QUtf8StringView TWorkbook::NumberUtf8View(int xf, double value)
{
    m_bytes.clear();
    // For masks, dates, times, exponents and fractions nothing went into m_bytes. The text is
    // rendered in UTF-16 through NumberTextView, which also overwrites m_text, and is then
    // converted.
    if (!AppendNumberText(m_bytes, xf, value))
        AppendUtf8(m_bytes, NumberTextView(xf, value));
    return QUtf8StringView(m_bytes.constData(), m_bytes.size());
}

QUtf8StringView TWorkbook::Utf8View(QStringView text)
{
    m_bytes.clear();
    AppendUtf8(m_bytes, text);
    return QUtf8StringView(m_bytes.constData(), m_bytes.size());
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

const TWorkbook::TNumberStyle& TWorkbook::WorkOutStyleOf(int xf)
{
    // An XF index past the format list is answered with kNoStyle without touching the cache, so
    // its number shows no text.
    if (xf >= m_formats.Count())
        return kNoStyle;
    // Any change of the format list drops every worked-out style at once. For example, formats
    // growing from 20 to 21 entries reset all 21 to nsUnknown, and each is worked out again on its
    // next use.
    if (m_stylesGeneration != m_formats.Generation() || m_styles.size() != std::size_t(m_formats.Count())) {
        m_styles.assign(std::size_t(m_formats.Count()), TNumberStyle());
        m_stylesGeneration = m_formats.Generation();
    }
    TNumberStyle& style = m_styles[std::size_t(xf)];
    try {
        // These built-in formats show the locale's own forms, whatever string the list holds there.
        switch (const int index = m_formats.CellFormatAt(xf).NumberFormatIndex) {
        case 11: style.Kind = TNumberStyle::nsExponent; break;
        case 12: style.Kind = TNumberStyle::nsFraction9; break;
        case 13: style.Kind = TNumberStyle::nsFraction99; break;
        case 14: style.Kind = TNumberStyle::nsShortDate; break;
        case 20: style.Kind = TNumberStyle::nsShortTime; break;
        case -1: style.Kind = TNumberStyle::nsGeneral; break;
        default: {
            const QString& mask = m_formats.NumberFormatString(index);
            if (mask.isEmpty()) {
                style.Kind = TNumberStyle::nsGeneral;
                break;
            }
            style.Mask = m_sheets.CompiledMask(index, mask);
            style.Kind = TNumberStyle::nsMask;
            // A mask that amounts to the general form or to plain fixed notation is downgraded, so
            // AppendNumberText's fast paths take it; those paths also write UTF-8 directly.
            if (style.Mask->ShowsGeneralForm()) {
                style.Kind = TNumberStyle::nsGeneral;
            } else if (const auto fixed = style.Mask->PlainFixedNotation()) {
                style.Kind = TNumberStyle::nsFixed;
                style.Decimals = fixed->Decimals;
                style.Thousands = fixed->Thousands;
            }
        }
        }
    } catch (...) {
        // A number-format index past the list, or a mask the compiler refuses.
        style = TNumberStyle();
        // Caching nsNone means a failing format is tried only once, and its numbers then show
        // empty text.
        style.Kind = TNumberStyle::nsNone;
    }
    return style;
}

} // namespace lanhe
