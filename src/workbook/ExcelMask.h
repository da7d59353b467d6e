#pragma once
#include <QString>
#include <QStringView>

#include "workbook/DecimalDigits.h"
#include "workbook/NumberText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Token kinds of a compiled number format; the numbers are those the format tables use.
enum MaskTokenKind : std::uint8_t {
    mtNothing = 0,        // "@", and the exponent marker "E+" / "E-" (its text kept)
    mtChar = 1,           // a plain character
    mtText = 2,           // text in double quotes
    mtDigitOptional = 3,  // #
    mtDigitSpace = 4,     // ?
    mtDigitZero = 5,      // 0
    mtYear2 = 6,          // y, yy
    mtYear4 = 7,          // yyy and longer
    mtMonth = 8,          // m
    mtMonth2 = 9,         // mm
    mtMonthShortName = 10, // mmm
    mtMonthLongName = 11, // mmmm
    mtMonthInitial = 12,  // mmmmm and longer
    mtDay = 13,           // d
    mtDay2 = 14,          // dd
    mtDayShortName = 15,  // ddd
    mtDayLongName = 16,   // dddd and longer
    mtHour = 17,          // h
    mtHour2 = 18,         // hh and longer
    mtHour12 = 19,        // h before an AM/PM marker
    mtHour12_2 = 20,      // hh before an AM/PM marker
    mtElapsedHours = 21,  // [h], [hh]
    mtMinute = 22,        // m after h or before s
    mtMinute2 = 23,       // mm after h or before s
    mtElapsedMinutes = 24, // [m], [mm]
    mtSecond = 25,        // s
    mtSecond2 = 26,       // ss and longer
    mtElapsedSeconds = 27, // [s], [ss]
    mtAmPmUpper = 28,     // AM/PM
    mtAmPmLower = 29,     // am/pm
    mtAP = 30,            // a/p
    mtDecimalPoint = 31,  // .
    mtPercent = 32,       // %
    mtIntegerRest = 33,   // inserted before the first digit placeholder or point
};

struct MaskToken
{
    std::uint8_t kind = mtChar;
    QChar character;  // mtChar
    QString text;     // mtText; the marker of mtNothing ("E+", "e-", ...)
};

// Flags of a compiled section.
enum MaskSectionFlag : std::uint8_t {
    msfText = 0x01,
    msfThousands = 0x02,
    msfDecimalPoint = 0x04,
    msfPercent = 0x08,
    msfExponent = 0x10,
    msfDateTime = 0x20,
    msfZeroSection = 0x40,
};

struct MaskSection
{
    std::vector<MaskToken> tokens;
    std::uint8_t flags = 0;
    std::uint32_t colour = 0;  // from a bracketed colour name; kept, not shown
    int decimalPointPos = -1;  // index of the "." token, or -1
    int decimals = 0;          // placeholders after the decimal point
    int scalingCommas = 0;     // commas after the last digit placeholder, at most 4
    int exponentPos = -1;      // index of the exponent marker token, or -1
    // Only digit places around at most one point ("0", "0.00", "#,##0.00"): the text is the
    // value's fixed notation itself, put down without going through the tokens.
    bool plainFixed = false;
};

// A workbook's number format string ("mask"), split into up to four sections (positive;
// negative; zero; text) and compiled into tokens; renders a cell's number through it.
// Masks come from workbook files: nothing in them is trusted, and every value that cannot be
// shown (NaN, infinities, dates outside the years 1 to 9999, numbers too long) gives "".
class TExcelMask
{
public:
    // Throws the reader's EWorkbookError("Format string more than 255 characthers") when the
    // mask has 256 characters or more (counted in bytes of the GBK code page).
    void ParseMask(const QString& mask);
    QString RenderMaskedNumber(double value) const;
    // The same text put at the end of `out`, for the cell texts rendered without a string each.
    void AppendMaskedNumber(lanhe::CellTextBuffer& out, double value) const;

    // Every value shows in the general form ("General", "@").
    bool ShowsGeneralForm() const { return m_general; }
    // A mask of one section that shows the value's fixed notation itself ("0", "0.00",
    // "#,##0.00"): its decimals and whether it groups thousands; nothing for any other mask.
    struct TPlainFixed
    {
        int Decimals = 0;
        bool Thousands = false;
    };
    std::optional<TPlainFixed> PlainFixedNotation() const;
    // The text of such a mask; "" when its whole part is too long to show.
    template <typename Char> static void AppendPlainFixed(lanhe::TTextBuffer<Char>& out, double value, TPlainFixed notation)
    {
        // Inline: every cell under such a mask comes here.
        const qsizetype start = out.size();
        lanhe::AppendFixedNumberText(out, value, notation.Decimals, notation.Thousands);
        // Only a text longer than the limit can have a whole part too long to show.
        const auto from = out.cbegin() + start;
        const Char point = lanhe::number_text::kDecimalPoint<Char>;
        if (out.size() - start > kMaxIntegerChars && std::find(from, out.cend(), point) - from > kMaxIntegerChars)
            out.resize(start);
    }
    // A number needing more integer characters than this is not shown at all rather than cut.
    static constexpr qsizetype kMaxIntegerChars = 299;

    const QString& Mask() const { return m_mask; }
    // Section 0 to 3; empty when the mask has no such section (or it was empty).
    const std::optional<MaskSection>& Section(int number) const;

    // `section` may be null (no such section): the general form of the value.
    static QString RenderNumberSection(const MaskSection* section, double value);
    static QString RenderDateTimeSection(const MaskSection& section, double value);
    static QString RenderByteSize(double value);
    static void AppendNumberSection(lanhe::CellTextBuffer& out, const MaskSection* section, double value);
    static void AppendDateTimeSection(lanhe::CellTextBuffer& out, const MaskSection& section, double value);

    // Powers by repeated squaring; a negative exponent gives the reciprocal, exponent 0 gives 1.
    static double RaiseToIntPower(double base, int exponent);
    // Integer exponents go to RaiseToIntPower, others through exp(exponent * ln(base)).
    static double RaiseToPower(double base, double exponent);

private:
    void CompileMaskSection(int number, QStringView text);
    static MaskToken& AddMaskToken(MaskSection& section, std::uint8_t kind);
    void ClearMaskSections();

    QString m_mask;
    std::array<std::optional<MaskSection>, 4> m_sections;
    bool m_general = true; // every value shows in the general form ("General", "@")
    bool m_byteSize = false;
};
