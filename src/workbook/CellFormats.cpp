/*
 * Holds the workbook's cell formats and number format strings, indexed as the records number them.
 * Construction puts the 50 built-in strings in place and one default cell format; a reader appends
 * a format with AddCellFormat and then fills it with ReadXF8, ReadXF5 or ReadXF4, which write the
 * last format and turn older BIFF layouts into the BIFF8 attribute bytes. Every change bumps
 * m_generation.
 */
#include "workbook/CellFormats.h"

#include "workbook/WorkbookMessages.h"

#include <cstring>

namespace lanhe {

namespace {

// Positions inside the BIFF8 attribute bytes (record bytes 4 to 19).
enum : int { aTypeProt = 0, aAlign = 2, aRotation = 3, aUsed = 5, aBorders = 6, aFillPattern = 13, aFillColors = 14 };
constexpr std::uint8_t AlignBottom = 0x20;
// Two 7-bit colour indexes in one word, 0x40 in bits 0-6 and 0x41 in bits 7-13: 0x20C0.
constexpr std::uint16_t AutomaticFillColors = 0x40 | (0x41 << 7);

void PutWord(std::array<std::uint8_t, 16>& a, int at, std::uint16_t v)
{
    a[std::size_t(at)] = std::uint8_t(v & 0xFF);
    a[std::size_t(at) + 1] = std::uint8_t(v >> 8);
}

// Every new format starts from these bytes: protection word 1, bottom alignment and the fill
// colour word; all others zero.
std::array<std::uint8_t, 16> DefaultAttributes()
{
    std::array<std::uint8_t, 16> a{};
    PutWord(a, aTypeProt, 0x0001); // locked
    a[aAlign] = AlignBottom;
    PutWord(a, aFillColors, AutomaticFillColors);
    return a;
}

const QString General = QStringLiteral("General");
const QString TextFormat = QStringLiteral("@");

} // namespace

const std::array<const char*, 50> TCellFormats::BuiltinNumberFormats = {
    "", "0", "0.00", "#,##0", "#,##0.00",
    "_($#,##0_);($#,##0)", "_($#,##0_);[Red]($#,##0)", "_($#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?",
    "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss",
    "m/d/yy h:mm", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "#,##0_);(#,##0)", "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)", "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    "mm:ss", "[h]:mm:ss", "mm:ss.0", "##0.0E+0", "@",
};

TCellFormats::TCellFormats()
{
    AddBuiltinNumberFormats();
    ResetCellFormats();
}

TCellFormat& TCellFormats::AddCellFormat()
{
    ++m_generation;
    TCellFormat f;
    f.Name = QStringLiteral("Format %1").arg(m_formats.size());
    f.Attributes = DefaultAttributes();
    m_formats.push_back(std::move(f));
    return m_formats.back();
}

const TCellFormat& TCellFormats::CellFormatAt(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndex(index);
    return m_formats[std::size_t(index)];
}

const QString& TCellFormats::NumberFormatString(int index) const
{
    if (index < 0 || index >= m_numberFormats.size())
        RaiseListIndex(index);
    return m_numberFormats[index];
}

void TCellFormats::AddBuiltinNumberFormats()
{
    ++m_generation;
    for (const char* s : BuiltinNumberFormats)
        m_numberFormats.append(QString::fromLatin1(s));
}

void TCellFormats::ClearCellFormats()
{
    ++m_generation;
    m_formats.clear();
    m_numberFormats.clear();
    AddBuiltinNumberFormats();
}

void TCellFormats::ResetCellFormats()
{
    ClearCellFormats();
    AddCellFormat();
}

void TCellFormats::SetNumberFormatAt(const QString& text, int index)
{
    ++m_generation;
    if (index < 0)
        RaiseListIndex(index);
    // Gaps are filled with empty strings: index 164 on a list of 50 appends entries 50 to 164, and
    // 50 to 163 stay empty.
    while (m_numberFormats.size() <= index)
        m_numberFormats.append(QString());
    // Only the exact text "General" is replaced; the comparison is case-sensitive.
    m_numberFormats[index] = text == General ? TextFormat : text;
}

void TCellFormats::AppendNumberFormat(const QString& text)
{
    ++m_generation;
    m_numberFormats.append(text == General ? TextFormat : text);
}

void TCellFormats::ReadXF8(const TRecord& rec)
{
    ++m_generation;
    TCellFormat& f = m_formats.back();
    f.FontIndex = rec.Word(0);
    f.NumberFormatIndex = rec.Word(2);
    // Bytes raises on a record under 20 bytes, after font and number format have already been
    // changed.
    std::memcpy(f.Attributes.data(), rec.Bytes(4, 16).data(), 16);
}

void TCellFormats::ReadXF5(const TRecord& rec)
{
    ++m_generation;
    TCellFormat& f = m_formats.back();
    f.FontIndex = rec.Word(0);
    f.NumberFormatIndex = rec.Word(2);
    auto& a = f.Attributes;
    PutWord(a, aTypeProt, rec.Word(4));
    const std::uint8_t align = rec.Byte(6);
    a[aAlign] = std::uint8_t((align & 0x0F) | (align & 0x70));
    const std::uint8_t orient = rec.Byte(7);
    static const std::uint8_t Rotations[4] = {0, 255, 90, 180};
    // Orientation bits 0-1 choose the rotation byte: 2 gives 90.
    a[aRotation] = Rotations[orient & 3];
    a[aUsed] = std::uint8_t(orient & 0xFC);
    const std::uint32_t fill = rec.Dword(8);
    a[aFillPattern] = std::uint8_t(((fill >> 16) & 0x3F) << 2);
    PutWord(a, aFillColors, std::uint16_t(fill & 0x3FFF));
    const std::uint32_t borders = rec.Dword(12);
    // Bits 3-5 and 6-8 go to the low and high nibble of the first border byte, bits 0-2 and 22-24
    // to the second: 0x0A gives 0x01 and 0x02.
    a[aBorders] = std::uint8_t(((borders >> 3) & 7) | (((borders >> 6) & 7) << 4));
    a[aBorders + 1] = std::uint8_t((borders & 7) | (((borders >> 22) & 7) << 4));
}

void TCellFormats::ReadXF4(const TRecord& rec)
{
    ++m_generation;
    TCellFormat& f = m_formats.back();
    f.FontIndex = rec.Byte(0);
    // Format n of a BIFF4 file was appended after the 50 built-in strings.
    f.NumberFormatIndex = rec.Byte(1) + (m_numberFormats.size() > 50 ? 50 : 0);
    auto& a = f.Attributes;
    // Only the two low bits carry over; byte 3 is not read.
    PutWord(a, aTypeProt, std::uint16_t(rec.Byte(2) & 3));
    const std::uint8_t align = rec.Byte(4);
    a[aAlign] = std::uint8_t((align & 0x0F) | (align & 0x30));
    // Without bit 0x20 of byte 5 the last format keeps the fill it already has, the default for a
    // fresh one.
    if (rec.Byte(5) & 0x20) {
        const std::uint16_t fill = rec.Word(6);
        a[aFillPattern] = std::uint8_t((fill & 0x3F) << 2);
        // Two 5-bit colours move to 7-bit places: 0x0841 gives pattern byte 4 and colour word
        // 0x81.
        PutWord(a, aFillColors, std::uint16_t(((fill >> 6) & 0x1F) | (((fill >> 11) & 0x1F) << 7)));
    }
    auto style = [&](int at) { const std::uint8_t s = rec.Byte(at) & 7; return std::uint8_t(s >= 1 && s <= 7 ? s : 0); };
    // Bytes 9 and 10 fill the first border byte, 8 and 11 the second, each with its low three
    // bits.
    a[aBorders] = std::uint8_t(style(9) | (style(10) << 4));
    a[aBorders + 1] = std::uint8_t(style(8) | (style(11) << 4));
}

} // namespace lanhe
