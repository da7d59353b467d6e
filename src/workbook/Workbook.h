#pragma once
#include "workbook/BiffRecords.h"
#include "workbook/CellFormats.h"
#include "workbook/DecimalDigits.h"
#include "workbook/SheetData.h"

#include <QString>
#include <QUtf8StringView>

#include <functional>
#include <memory>
#include <vector>

namespace lanhe {

// A workbook read from an Excel file: its sheets, shared strings and cell formats, and the
// text each cell shows. Reading raises EWorkbookError with the reader's English message.
class TWorkbook
{
public:
    // Receives the notices a read gives while it goes on (an over-long page header or footer).
    using TNoticeHandler = std::function<void(const QString&)>;

    TWorkbook();

    QString Filename() const { return m_filename; }
    void SetFilename(const QString& name) { m_filename = name; }
    TExcelVersion Version() const { return m_version; }
    void SetVersion(TExcelVersion version);
    int MaxRecordLength() const { return m_maxRecordLength; }

    TSheets& Sheets() { return m_sheets; }
    TCellFormats& Formats() { return m_formats; }
    TSheet& SheetByIndex(int index) { return m_sheets.SheetByIndex(index); }

    // Reads the file named by Filename, replacing everything held; notices go to the system's
    // message dialog unless a handler is set.
    void LoadWorkbook();
    void ClearWorkbook();
    void SetNoticeHandler(TNoticeHandler handler) { m_notice = std::move(handler); }

    // The text a number shows in cell format `xf` (-1: none, the general form).
    QString NumberCellText(int xf, double value);
    // The cell texts the workbook renders itself (numbers, error values) go into its one reused
    // text buffer: these hand out a view of it, valid until the next cell text of this workbook
    // is rendered (TSheet::CellTextView, CellText, ForEachCellText on any of its sheets).
    QStringView NumberTextView(int xf, double value);
    QStringView ErrorTextView(std::uint8_t index);
    // The same text of a number in UTF-8, in a second reused buffer, valid as NumberTextView's:
    // the general form and fixed notation are put down in it directly.
    QUtf8StringView NumberUtf8View(int xf, double value);
    // The UTF-8 of any text, in that buffer.
    QUtf8StringView Utf8View(QStringView text);

    QString StrTRUE = QStringLiteral("TRUE");
    QString StrFALSE = QStringLiteral("FALSE");
    std::uint16_t Codepage = 1200;
    bool IsMac = false;
    bool Date1904 = false; // kept from the file; dates are never shifted by it

private:
    QString m_filename;
    TExcelVersion m_version = xvExcel97;
    int m_maxRecordLength = 8224;
    TSheets m_sheets;
    TCellFormats m_formats;
    TNoticeHandler m_notice;
    CellTextBuffer m_text; // the text buffer the views of rendered cell texts show
    CellUtf8Buffer m_bytes; // the same for the texts handed out in UTF-8

    // How a cell format shows numbers, worked out once a format and kept while the formats stay.
    struct TNumberStyle
    {
        enum TKind : std::uint8_t {
            nsUnknown, // not worked out yet
            nsNone,    // the format cannot show a number: the text is empty
            nsGeneral,
            nsExponent,
            nsFraction9,
            nsFraction99,
            nsShortDate,
            nsShortTime,
            nsFixed, // a mask that shows the fixed notation itself
            nsMask,
        };
        TNumberStyle() = default;
        explicit TNumberStyle(TKind kind) : Kind(kind) {}

        TKind Kind = nsUnknown;
        int Decimals = 0;          // nsFixed
        bool Thousands = false;    // nsFixed
        std::shared_ptr<const TExcelMask> Mask;
    };
    std::vector<TNumberStyle> m_styles; // by XF index
    std::uint64_t m_stylesGeneration = 0;
    static const TNumberStyle kGeneralStyle; // of numbers without a format
    static const TNumberStyle kNoStyle;      // of numbers whose format is not there

    // Puts the text of `value` in format xf at the end of `out`. Into UTF-8 only the general
    // form and fixed notation go directly: for the other forms it puts nothing down and returns
    // false.
    template <typename Char> bool AppendNumberText(TTextBuffer<Char>& out, int xf, double value);
    // The forms of the styles other than the general form and fixed notation, in UTF-16.
    void AppendFormattedText(CellTextBuffer& out, const TNumberStyle& style, double value);
    const TNumberStyle& StyleOf(int xf)
    {
        // Inline: every number cell asks.
        if (xf < 0)
            return kGeneralStyle;
        if (std::size_t(xf) < m_styles.size() && m_stylesGeneration == m_formats.Generation()
            && m_styles[std::size_t(xf)].Kind != TNumberStyle::nsUnknown)
            return m_styles[std::size_t(xf)];
        return WorkOutStyleOf(xf);
    }
    const TNumberStyle& WorkOutStyleOf(int xf);
};

} // namespace lanhe
