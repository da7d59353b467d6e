/*
 * Compiles a workbook number format string into up to four token sections and renders doubles
 * through them. ParseMask splits the string on unquoted semicolons, and CompileMaskSection turns
 * each piece into a token list with flags, the point and exponent positions, the count of decimals
 * and of scaling commas, plus one inserted integer-rest token. AppendMaskedNumber picks the
 * general form, the byte-size form or a section by sign and zero. AppendNumberSection then hands
 * the value to the date/time path, the plain-fixed shortcut or a token walk that fills integer
 * places right to left, fraction places left to right, and the exponent last. ParseMask must run
 * before rendering; it clears all sections first.
 */
#include "workbook/ExcelMask.h"

#include "common/Gbk.h"
#include "workbook/DateSerial.h"
#include "workbook/DecimalDigits.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookLocale.h"
#include "workbook/WorkbookMessages.h"

#include <algorithm>
#include <climits>
#include <cmath>

using lanhe::kWorkbookLocale;

namespace {

// Measured in GBK bytes, not characters; a longer mask makes ParseMask throw.
constexpr qsizetype kMaxMaskBytes = 255;
// Each scaling comma divides by 1000, so the cap keeps the divisor at no more than 10^12.
constexpr int kMaxScalingCommas = 4;
// Positive, negative, zero and text sections, matching the size of m_sections.
constexpr int kSectionCount = 4;

// A mask for sizes in bytes, shown as bytes, kb, Mb or Gb rather than through its sections.
constexpr QStringView kByteSizeMask = u"##,_b_y_t_e_s";

// A colour name as written between brackets, and the RGB value that CompileMaskSection stores in
// the section's colour.
struct NamedColour
{
    QStringView name;
    std::uint32_t rgb;
};

// Upper case, because CompileMaskSection upper-cases the bracket contents before comparing, so
// "[Red]" and "[RED]" both match.
constexpr NamedColour kMaskColours[] = {
    {u"BLACK", 0x000000}, {u"CYAN", 0x00FFFF},  {u"MAGENTA", 0xFF00FF}, {u"WHITE", 0xFFFFFF},
    {u"BLUE", 0x0000FF},  {u"GREEN", 0x00FF00}, {u"RED", 0xFF0000},     {u"YELLOW", 0xFFFF00},
};

// A bracket name, upper-cased like the colours, and the elapsed token kind it makes.
struct ElapsedBracket
{
    QStringView name;
    MaskTokenKind kind;
};

constexpr ElapsedBracket kElapsedBrackets[] = {
    {u"H", mtElapsedHours},   {u"HH", mtElapsedHours},   {u"M", mtElapsedMinutes},
    {u"MM", mtElapsedMinutes}, {u"S", mtElapsedSeconds}, {u"SS", mtElapsedSeconds},
};

// True for "#", "?" and "0", the three kinds that consume or pad a digit.
bool IsDigitPlaceholder(std::uint8_t kind)
{
    return kind == mtDigitOptional || kind == mtDigitSpace || kind == mtDigitZero;
}

// Bracketed elapsed units, which count the whole span rather than a clock field.
bool IsElapsed(std::uint8_t kind)
{
    return kind == mtElapsedHours || kind == mtElapsedMinutes || kind == mtElapsedSeconds;
}

// Hours on either clock, and elapsed hours: a run of "m" after them counts minutes.
bool IsHour(std::uint8_t kind)
{
    return (kind >= mtHour && kind <= mtHour12_2) || kind == mtElapsedHours;
}

// One character, or both halves of a character outside the basic plane.
qsizetype CharLength(QStringView text, qsizetype i)
{
    // Returns 2 only when a high surrogate is followed by a low one, so escapes and padding never
    // split a pair.
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// Maps a run of one date letter to its token kind by length; for example "mmm" gives a short month
// name, but after an hour any run of "m" gives minutes ("m" alone mtMinute, longer runs
// mtMinute2). Every letter not handled above falls to the default, which here can only be "s".
std::uint8_t LetterRunKind(char16_t letter, qsizetype run, bool afterHour)
{
    switch (letter) {
    case u'y':
        return run <= 2 ? mtYear2 : mtYear4;
    case u'm':
        if (afterHour)
            return run == 1 ? mtMinute : mtMinute2;
        return run == 1 ? mtMonth : run == 2 ? mtMonth2 : run == 3 ? mtMonthShortName
             : run == 4 ? mtMonthLongName : mtMonthInitial;
    case u'd':
        return run == 1 ? mtDay : run == 2 ? mtDay2 : run == 3 ? mtDayShortName : mtDayLongName;
    case u'h':
        return run == 1 ? mtHour : mtHour2;
    default:
        return run == 1 ? mtSecond : mtSecond2;
    }
}

// Rounds the quotient toward negative infinity, unlike C++ division: FloorDiv(-1, 3) is 0 - 1 = -1
// because the remainder is nonzero and the signs differ.
long long FloorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// A literal character token; the number path and the date path both print it as it stands, except
// that the date path swaps "/" and ":".
void AddPlain(MaskSection& section, QChar c)
{
    MaskToken token;
    token.kind = mtChar;
    token.character = c;
    section.tokens.push_back(token);
}

using lanhe::AppendDigitText;
using lanhe::CellTextBuffer;

void Append(CellTextBuffer& out, QStringView text)
{
    out.append(text.data(), text.size());
}

// What a token shows in a number section apart from the digits.
void AppendNumberToken(CellTextBuffer& out, const MaskToken& token)
{
    // Digit places, points, exponent markers and date kinds show nothing here; the callers place
    // the digits themselves.
    switch (token.kind) {
    case mtChar:
        out.append(token.character);
        break;
    case mtText:
        Append(out, token.text);
        break;
    case mtPercent:
        out.append(u'%');
        break;
    default:
        break;
    }
}

void AppendDateTimeToken(CellTextBuffer& out, const MaskToken& token, const DateTimeParts& p)
{
    const auto& loc = kWorkbookLocale;
    // Maps 0 to 12 and 13 to 1, for the 12-hour kinds.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const bool morning = p.hour < 12;
    switch (token.kind) {
    case mtChar:
        // "/" and ":" take the locale's date and time separators; every other literal is copied as
        // it stands.
        out.append(token.character == u'/' ? loc.dateSeparator
                   : token.character == u':' ? loc.timeSeparator : token.character);
        break;
    case mtText:
        Append(out, token.text);
        break;
    case mtYear2:
        AppendDigitText(out, p.year % 100, 2);
        break;
    case mtYear4:
        AppendDigitText(out, p.year, 4);
        break;
    case mtMonth:
        AppendDigitText(out, p.month, 1);
        break;
    case mtMonth2:
        AppendDigitText(out, p.month, 2);
        break;
    case mtMonthShortName:
        // The month counts from 1, hence the index month - 1 into the name tables.
        Append(out, loc.shortMonthNames[static_cast<size_t>(p.month - 1)]);
        break;
    case mtMonthLongName:
        Append(out, loc.longMonthNames[static_cast<size_t>(p.month - 1)]);
        break;
    case mtMonthInitial:
        Append(out, loc.shortMonthNames[static_cast<size_t>(p.month - 1)].left(1));
        break;
    case mtDay:
        AppendDigitText(out, p.day, 1);
        break;
    case mtDay2:
        AppendDigitText(out, p.day, 2);
        break;
    case mtDayShortName:
        Append(out, loc.shortDayNames[static_cast<size_t>(p.dayOfWeek)]);
        break;
    case mtDayLongName:
        Append(out, loc.longDayNames[static_cast<size_t>(p.dayOfWeek)]);
        break;
    case mtHour:
        AppendDigitText(out, p.hour, 1);
        break;
    case mtHour2:
        AppendDigitText(out, p.hour, 2);
        break;
    case mtHour12:
        AppendDigitText(out, hour12, 1);
        break;
    case mtHour12_2:
        AppendDigitText(out, hour12, 2);
        break;
    case mtMinute:
        AppendDigitText(out, p.minute, 1);
        break;
    case mtMinute2:
        AppendDigitText(out, p.minute, 2);
        break;
    case mtSecond:
        AppendDigitText(out, p.second, 1);
        break;
    case mtSecond2:
        AppendDigitText(out, p.second, 2);
        break;
    // Elapsed units are whole units gone by, so "[h]:mm" of 1.99 days reads 47:45.
    case mtElapsedHours:
        AppendDigitText(out, p.totalMilliseconds / 3'600'000, 1);
        break;
    case mtElapsedMinutes:
        AppendDigitText(out, p.totalMilliseconds / 60'000, 1);
        break;
    case mtElapsedSeconds:
        AppendDigitText(out, p.totalMilliseconds / 1000, 1);
        break;
    // Noon counts as afternoon, since only hours below 12 read as morning.
    case mtAmPmUpper:
        Append(out, morning ? u"AM" : u"PM");
        break;
    case mtAmPmLower:
        Append(out, morning ? u"am" : u"pm");
        break;
    case mtAP:
        Append(out, morning ? u"a" : u"p");
        break;
    default:
        break;
    }
}

// The mantissa of an exponent section in fixed notation, and its exponent. With "#" among
// several integer places the exponent is a multiple of their count ("##0.0E+0" gives
// 12.3E+3), otherwise the integer places are all filled ("00.0E+0" gives 12.3E+2).
void AppendExponentMantissa(CellTextBuffer& out, const MaskSection& section, int point, int end, double value,
                            int& exponent)
{
    // Counts the digit places before the exponent marker, split at the point; hasOptional records
    // whether any integer place is "#".
    int integerPlaces = 0;
    int fractionPlaces = 0;
    bool hasOptional = false;
    for (int i = 0; i < end; ++i) {
        const std::uint8_t kind = section.tokens[static_cast<size_t>(i)].kind;
        if (!IsDigitPlaceholder(kind))
            continue;
        if (point < 0 || i < point) {
            ++integerPlaces;
            hasOptional = hasOptional || kind == mtDigitOptional;
        } else {
            ++fractionPlaces;
        }
    }
    lanhe::DecimalDigits d = lanhe::SignificantDigits(value);
    exponent = 0;
    // A zero value has no significant digits: the exponent stays 0 and only the fraction places
    // are filled.
    if (d.digits.empty()) {
        lanhe::AppendFixedDigits(out, std::move(d), fractionPlaces, false);
        return;
    }
    // At least 1, so a mask with no integer places still puts one digit before the point.
    const int group = std::max(integerPlaces, 1);
    // With the point after digit 5 (pointPos 5, e.g. 12345) and "##0.0": FloorDiv(4, 3) * 3 = 3.
    // With "0.0" and 0.05 (pointPos -1): -1 - 1 = -2, giving 5.0E-2.
    const auto exponentFor = [&](int pointPos) {
        return static_cast<int>(hasOptional && group > 1 ? FloorDiv(pointPos - 1, group) * group
                                                         : pointPos - group);
    };
    exponent = exponentFor(d.pointPos);
    // Keeps the digits up to the shifted point plus the fraction places: for 12345 with exponent 3
    // and one fraction place that is 5 - 3 + 1 = 3 digits, so 12.3.
    lanhe::RoundDigits(d, d.pointPos - exponent + fractionPlaces);
    // Rounding up may have added a digit in front (9.996 is 1.00E+01).
    exponent = exponentFor(d.pointPos);
    // Moves the point so that the digits render as the mantissa alone.
    d.pointPos -= exponent;
    lanhe::AppendFixedDigits(out, std::move(d), fractionPlaces, false);
}

// The exponent marker and the tokens after it: the marker shows "E", the sign and the
// exponent with at least as many digits as "0" places follow it; those places show nothing more.
void AppendExponent(CellTextBuffer& out, const MaskSection& section, int exponent)
{
    // The zeros are counted from the marker on, so only "0" places after the marker set the
    // exponent width.
    const auto& tokens = section.tokens;
    const auto markerPos = static_cast<size_t>(section.exponentPos);
    const auto zeros = std::count_if(tokens.begin() + section.exponentPos, tokens.end(),
                                     [](const MaskToken& t) { return t.kind == mtDigitZero; });
    for (size_t i = markerPos; i < tokens.size(); ++i) {
        const MaskToken& token = tokens[i];
        if (i == markerPos) {
            const QString& marker = token.text;
            // The first character keeps the case the mask used, "E" or "e".
            Append(out, QStringView(marker).left(1));
            // A minus shows for any negative exponent, while a plus needs the "E+" form of the
            // marker.
            if (exponent < 0)
                out.append(u'-');
            else if (marker.size() > 1 && marker[1] == u'+')
                out.append(u'+');
            // "0.00E+00" with exponent 3 gives "E+03"; with no "0" after the marker the width is
            // 1.
            AppendDigitText(out, std::abs(exponent), std::max<int>(1, static_cast<int>(zeros)));
        } else if (!IsDigitPlaceholder(token.kind)) {
            AppendNumberToken(out, token);
        }
    }
}

// Whether the section shows exactly the fixed notation with its decimals: the inserted rest
// first, then digit places of which only the last before the point may show a filler, one
// point followed by digit places only, and nothing that scales, pads or adds characters.
bool PlainFixed(const MaskSection& s)
{
    // Any of these flags means text, scaling, exponent, date or zero-section handling that plain
    // fixed notation cannot produce.
    constexpr std::uint8_t other = msfText | msfPercent | msfExponent | msfDateTime | msfZeroSection;
    const auto& tokens = s.tokens;
    // Token 0 must be the inserted rest, so no literal may come before the first digit or point.
    if ((s.flags & other) || s.scalingCommas != 0 || s.exponentPos >= 0 || tokens.empty() || tokens[0].kind != mtIntegerRest)
        return false;
    const std::size_t point = s.decimalPointPos >= 0 ? std::size_t(s.decimalPointPos) : tokens.size();
    // No digit place before the point (".00") or a point with no decimals after it ("0.")
    // disqualifies the section.
    if (point <= 1 || (point < tokens.size() && s.decimals == 0))
        return false;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::uint8_t kind = tokens[i].kind;
        // Commas make no tokens, so "#,##0.00" is rest, #, #, #, 0, point, 0, 0: every integer
        // place except the last must be "#".
        const bool ok = i == point ? kind == mtDecimalPoint
                      : i < point - 1 ? kind == mtDigitOptional
                                      : IsDigitPlaceholder(kind);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Parses in one pass; a mask of more than 255 GBK bytes throws and leaves the mask empty with
// every section cleared.
void TExcelMask::ParseMask(const QString& mask)
{
    ClearMaskSections();
    if (lanhe::ToGbk(mask).size() > kMaxMaskBytes) {
        m_mask.clear();
        throw lanhe::EWorkbookError(QStringLiteral("Format string more than 255 characthers"));
    }
    m_mask = mask;
    // The byte-size form is chosen only when the whole mask equals that string.
    m_byteSize = m_mask == kByteSizeMask;
    const QStringView text(m_mask);
    qsizetype start = 0;
    int number = 0;
    bool quoted = false;
    // Running up to i == size closes the last section; after four sections the loop stops, so any
    // further text is ignored. A semicolon inside double quotes does not split.
    for (qsizetype i = 0; i <= text.size() && number < kSectionCount; ++i) {
        if (i == text.size() || (!quoted && text[i] == u';')) {
            const QStringView sectionText = text.mid(start, i - start);
            // An empty section stays unset, so in "0;;0" section 1 is absent and negatives use
            // section 0.
            if (!sectionText.isEmpty())
                CompileMaskSection(number, sectionText);
            ++number;
            start = i + 1;
        } else if (text[i] == u'"') {
            quoted = !quoted;
        }
    }
    const auto& first = m_sections[0];
    // General when there are no negative or zero sections and the first section is missing, has no
    // tokens, or is text ("@").
    m_general = !m_byteSize && !m_sections[1] && !m_sections[2]
             && (!first || first->tokens.empty() || (first->flags & msfText));
}

// Returns a shared empty optional for numbers outside 0..3 instead of indexing out of range.
const std::optional<MaskSection>& TExcelMask::Section(int number) const
{
    static const std::optional<MaskSection> none;
    return number >= 0 && number < kSectionCount ? m_sections[static_cast<size_t>(number)] : none;
}

// Resets to the state of an empty mask: no sections, general form, not byte size.
void TExcelMask::ClearMaskSections()
{
    for (auto& section : m_sections)
        section.reset();
    m_general = true;
    m_byteSize = false;
}

// The returned reference points into the vector and is valid only until the next token is added.
MaskToken& TExcelMask::AddMaskToken(MaskSection& section, std::uint8_t kind)
{
    MaskToken token;
    token.kind = kind;
    section.tokens.push_back(token);
    return section.tokens.back();
}

// Builds one section token by token; the cases below update flags and counters as they go, and the
// integer-rest token is inserted after the scan.
void TExcelMask::CompileMaskSection(int number, QStringView text)
{
    if (number < 0 || number >= kSectionCount)
        return;
    // Replaces any earlier section with this number.
    MaskSection& s = m_sections[static_cast<size_t>(number)].emplace();
    // Section 2 renders no digits at all; AppendNumberSection checks this flag.
    if (number == 2)
        s.flags = msfZeroSection;
    auto& tokens = s.tokens;
    const auto lastIndex = [&] { return static_cast<int>(tokens.size()) - 1; };
    // The last token made from a run of date letters (or an elapsed bracket); the month/minute
    // choice of "m" looks back to it.
    int lastLetter = -1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        switch (c) {
        // An unclosed quote drops the rest of the section.
        case u'"': {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                i = n;
                break;
            }
            AddMaskToken(s, mtText).text = text.mid(i + 1, close - i - 1).toString();
            i = close + 1;
            break;
        }
        case u'#':
        case u'0':
        case u'?':
            AddMaskToken(s, c == u'#' ? mtDigitOptional : c == u'0' ? mtDigitZero : mtDigitSpace);
            // Only places after a point count as decimals.
            if (s.flags & msfDecimalPoint)
                ++s.decimals;
            // Resetting here leaves only commas after the last digit place as scaling: in
            // "#,##0,," the first comma just sets thousands, and the trailing two divide by 10^6.
            s.scalingCommas = 0;
            ++i;
            break;
        case u'%':
            s.flags |= msfPercent;
            AddMaskToken(s, mtPercent);
            ++i;
            break;
        case u',':
            s.flags |= msfThousands;
            ++s.scalingCommas;
            ++i;
            break;
        case u'.':
            s.flags |= msfDecimalPoint;
            // Only the first point is recorded; later points still become tokens.
            if (s.decimalPointPos < 0)
                s.decimalPointPos = lastIndex() + 1;
            AddMaskToken(s, mtDecimalPoint);
            ++i;
            break;
        case u'@':
            AddMaskToken(s, mtNothing);
            // Assignment, not OR: "@" drops every earlier flag, the zero-section flag included.
            s.flags = msfText;
            ++i;
            break;
        case u'E':
        case u'e':
            // "E" or "e" starts an exponent only when a sign follows; otherwise it is a literal
            // letter.
            if (i + 1 < n && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
                if (s.exponentPos < 0)
                    s.exponentPos = lastIndex() + 1;
                AddMaskToken(s, mtNothing).text = text.mid(i, 2).toString();
                s.flags |= msfExponent;
                i += 2;
            } else {
                AddPlain(s, text[i]);
                ++i;
            }
            break;
        // A backslash makes the next character, a surrogate pair included, literal; a trailing
        // backslash adds nothing.
        case u'\\':
            ++i;
            if (i < n) {
                const qsizetype len = CharLength(text, i);
                for (qsizetype k = 0; k < len; ++k)
                    AddPlain(s, text[i + k]);
                i += len;
            }
            break;
        // "_x" reserves one space in place of the character x, which is skipped.
        case u'_':
            ++i;
            if (i < n) {
                AddPlain(s, u' ');
                i += CharLength(text, i);
            }
            break;
        // The star is dropped, and the character after it is then read like any other.
        case u'*':
            ++i;
            break;
        // Bracket contents other than elapsed units and colour names are dropped; an unclosed
        // bracket ends the section.
        case u'[': {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0) {
                i = n;
                break;
            }
            const QString name = text.mid(i + 1, close - i - 1).toString().toUpper();
            for (const auto& e : kElapsedBrackets) {
                if (name == e.name) {
                    AddMaskToken(s, e.kind);
                    lastLetter = lastIndex();
                }
            }
            for (const auto& colour : kMaskColours) {
                if (name == colour.name)
                    s.colour = colour.rgb;
            }
            // An elapsed token makes the section a date/time section.
            if (!tokens.empty() && IsElapsed(tokens.back().kind))
                s.flags |= msfDateTime;
            i = close + 1;
            break;
        }
        case u'd':
        case u'h':
        case u'm':
        case u's':
        case u'y': {
            qsizetype run = 1;
            while (i + run < n && text[i + run] == c)
                ++run;
            s.flags |= msfDateTime;
            // A seconds run turns the latest month token into minutes, as in "mm:ss".
            if (c == u's' && lastLetter >= 0) {
                auto& kind = tokens[static_cast<size_t>(lastLetter)].kind;
                if (kind == mtMonth)
                    kind = mtMinute;
                else if (kind == mtMonth2)
                    kind = mtMinute2;
            }
            // An "m" run right after an hour token (the last date token) means minutes, as in
            // "h:mm"; after a day it means months, as in "d-mm".
            const bool afterHour = lastLetter >= 0 && IsHour(tokens[static_cast<size_t>(lastLetter)].kind);
            AddMaskToken(s, LetterRunKind(c, run, afterHour));
            lastLetter = lastIndex();
            i += run;
            break;
        }
        default: {
            const QStringView rest = text.mid(i);
            std::uint8_t marker = mtChar;
            qsizetype len = 1;
            // Only lowercase "a/p" and "am/pm" and uppercase "AM/PM" are markers; other spellings
            // become plain characters.
            if (c == u'a' && rest.startsWith(u"a/p")) {
                marker = mtAP;
                len = 3;
            } else if (c == u'a' && rest.startsWith(u"am/pm")) {
                marker = mtAmPmLower;
                len = 5;
            } else if (c == u'A' && rest.startsWith(u"AM/PM")) {
                marker = mtAmPmUpper;
                len = 5;
            }
            if (marker == mtChar) {
                AddPlain(s, text[i]);
            } else {
                AddMaskToken(s, marker);
                // The marker turns the nearest earlier "h" or "hh" into its 12-hour form; hours
                // after the marker stay 24-hour.
                const auto hour = std::find_if(tokens.rbegin(), tokens.rend(), [](const MaskToken& t) {
                    return t.kind == mtHour || t.kind == mtHour2;
                });
                if (hour != tokens.rend())
                    hour->kind = hour->kind == mtHour ? mtHour12 : mtHour12_2;
            }
            i += len;
            break;
        }
        }
    }

    // The rest token goes before the first digit place or point, so the integer walk has a place
    // for digits beyond the mask's own places.
    const auto first = std::find_if(tokens.begin(), tokens.end(), [](const MaskToken& t) {
        return IsDigitPlaceholder(t.kind) || t.kind == mtDecimalPoint;
    });
    if (first != tokens.end()) {
        const int at = static_cast<int>(first - tokens.begin());
        // Digits before any point make a number section even when date letters stand in it.
        if (IsDigitPlaceholder(first->kind))
            s.flags &= static_cast<std::uint8_t>(~msfDateTime);
        MaskToken rest;
        rest.kind = mtIntegerRest;
        // Insertion moves later tokens by one, so for "0.00" the point index 1 becomes 2; the
        // exponent index moves the same way.
        tokens.insert(first, rest);
        if (s.decimalPointPos >= at)
            ++s.decimalPointPos;
        if (s.exponentPos >= at)
            ++s.exponentPos;
    }
    s.scalingCommas = std::min(s.scalingCommas, kMaxScalingCommas);
    s.plainFixed = PlainFixed(s);
}

namespace {

// Copies the buffer's characters into a new QString.
QString TextOf(const lanhe::CellTextBuffer& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

QString TExcelMask::RenderMaskedNumber(double value) const
{
    lanhe::CellTextBuffer text;
    AppendMaskedNumber(text, value);
    return TextOf(text);
}

// Non-finite values add nothing.
void TExcelMask::AppendMaskedNumber(lanhe::CellTextBuffer& out, double value) const
{
    if (!std::isfinite(value))
        return;
    // A negative value shown through section 1 is passed as its absolute value, so any sign comes
    // from that section's literals. With no section 1, section 0 gets the signed value and the
    // minus sign comes from its digit text.
    if (m_general)
        lanhe::AppendGeneralNumberText(out, value);
    else if (m_byteSize)
        Append(out, RenderByteSize(value));
    else if (m_sections[1] && value < 0)
        AppendNumberSection(out, &*m_sections[1], std::fabs(value));
    else if (m_sections[2] && value == 0)
        AppendNumberSection(out, &*m_sections[2], value);
    else
        AppendNumberSection(out, m_sections[0] ? &*m_sections[0] : nullptr, value);
}

QString TExcelMask::RenderNumberSection(const MaskSection* section, double value)
{
    lanhe::CellTextBuffer text;
    AppendNumberSection(text, section, value);
    return TextOf(text);
}

// Offered only for a single-section mask whose section 0 passed PlainFixed.
std::optional<TExcelMask::TPlainFixed> TExcelMask::PlainFixedNotation() const
{
    if (m_general || m_byteSize || m_sections[1] || m_sections[2] || !m_sections[0] || !m_sections[0]->plainFixed)
        return std::nullopt;
    return TPlainFixed{m_sections[0]->decimals, bool(m_sections[0]->flags & msfThousands)};
}

// Static, so it renders any section, or the general form when the section is null, empty or text.
void TExcelMask::AppendNumberSection(lanhe::CellTextBuffer& out, const MaskSection* section, double value)
{
    if (!std::isfinite(value))
        return;
    if (!section || section->tokens.empty() || (section->flags & msfText)) {
        lanhe::AppendGeneralNumberText(out, value);
        return;
    }
    if (section->flags & msfDateTime) {
        AppendDateTimeSection(out, *section, value);
        return;
    }
    if (section->plainFixed) {
        AppendPlainFixed(out, value, {section->decimals, bool(section->flags & msfThousands)});
        return;
    }
    const auto& tokens = section->tokens;
    const int count = static_cast<int>(tokens.size());
    // end is the exponent marker's index, or the token count when there is none or it is out of
    // range.
    const int end = section->exponentPos >= 0 && section->exponentPos < count ? section->exponentPos : count;
    // A point after the exponent marker is not treated as the mantissa's point.
    const int point = section->decimalPointPos >= 0 && section->decimalPointPos < end ? section->decimalPointPos : -1;

    CellTextBuffer number;
    int exponent = 0;
    // In the zero section the number text stays empty: "0" places show zeros, "#" shows nothing,
    // and "0.00" gives "0" plus the separator plus "00".
    if (!(section->flags & msfZeroSection)) {
        // Each scaling comma divides by 1000 and "%" multiplies by 100, so "0%" of 0.25 shows 25.
        double scaled = value / RaiseToPower(10, 3.0 * section->scalingCommas);
        if (section->flags & msfPercent)
            scaled *= 100;
        if (!std::isfinite(scaled))
            return;
        if (end < count)
            AppendExponentMantissa(number, *section, point, end, scaled, exponent);
        else
            lanhe::AppendFixedDigits(number, lanhe::SignificantDigits(scaled), section->decimals,
                                     section->flags & msfThousands);
    }
    const QStringView numberText(number.constData(), number.size());
    // With no decimal separator, sep equals the size, so the whole text is integer and the
    // fraction is empty.
    const auto sep = std::find(number.cbegin(), number.cend(), kWorkbookLocale.decimalSeparator) - number.cbegin();
    const QStringView integer = numberText.left(sep);
    const QStringView fraction = sep < number.size() ? numberText.mid(sep + 1) : QStringView();
    // Too long an integer part adds nothing at all rather than a cut-off number.
    if (integer.size() > kMaxIntegerChars)
        return;

    // Integer places take the integer characters from the right; the inserted rest token
    // takes whatever is left (further digits, separators, the minus sign). The integer part is
    // put together back to front, each piece turned around, and the whole turned around once.
    // The text goes straight into `out`, after what it holds already.
    CellTextBuffer& text = out;
    const qsizetype start = text.size();
    qsizetype left = integer.size();
    // The walk starts at the point, or at the last token before the exponent. For "00" and 5,
    // index 2 takes "5", index 1 pads "0", the rest has nothing left, and "50" turned around reads
    // "05".
    for (int i = point >= 0 ? point : end - 1; i >= 0; --i) {
        const MaskToken& token = tokens[static_cast<size_t>(i)];
        switch (token.kind) {
        case mtDigitOptional:
            if (left > 0)
                text.append(integer[--left]);
            break;
        case mtDigitSpace:
            text.append(left > 0 ? integer[--left] : QChar(u' '));
            break;
        case mtDigitZero:
            text.append(left > 0 ? integer[--left] : QChar(u'0'));
            break;
        case mtIntegerRest:
            while (left > 0)
                text.append(integer[--left]);
            break;
        // Literals are turned around here so that the final reversal restores them: quoted "ab"
        // goes in as "ba".
        default: {
            const qsizetype from = text.size();
            AppendNumberToken(text, token);
            std::reverse(text.begin() + from, text.end());
        }
        }
    }
    std::reverse(text.begin() + start, text.end());

    // Fraction places take digits left to right; the digits were already rounded to the section's
    // decimals.
    if (point >= 0) {
        qsizetype next = 0;
        for (int i = point; i < end; ++i) {
            const MaskToken& token = tokens[static_cast<size_t>(i)];
            switch (token.kind) {
            case mtDigitOptional:
                if (next < fraction.size())
                    text.append(fraction[next++]);
                break;
            case mtDigitSpace:
                text.append(next < fraction.size() ? fraction[next++] : QChar(u' '));
                break;
            case mtDigitZero:
                text.append(next < fraction.size() ? fraction[next++] : QChar(u'0'));
                break;
            case mtDecimalPoint:
                text.append(kWorkbookLocale.decimalSeparator);
                break;
            default:
                AppendNumberToken(text, token);
            }
        }
    }
    if (end < count)
        AppendExponent(text, *section, exponent);
}

QString TExcelMask::RenderDateTimeSection(const MaskSection& section, double value)
{
    lanhe::CellTextBuffer text;
    AppendDateTimeSection(text, section, value);
    return TextOf(text);
}

void TExcelMask::AppendDateTimeSection(lanhe::CellTextBuffer& out, const MaskSection& section, double value)
{
    // An undecodable serial number adds nothing.
    const std::optional<DateTimeParts> parts = lanhe::DecodeDateSerial(value);
    if (!parts)
        return;
    for (const MaskToken& token : section.tokens)
        AppendDateTimeToken(out, token, *parts);
}

// Thresholds are powers of 1024: 1536 divides to 1.5 and shows with two decimals and " kb". Below
// 1024, the value is rounded to a whole number of bytes.
QString TExcelMask::RenderByteSize(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0 bytes");
    if (value < 1024)
        return lanhe::GeneralNumberText(std::nearbyint(value)) + QStringLiteral(" bytes");
    if (value < 1048576)
        return lanhe::FixedNumberText(value / 1024, 2, false) + QStringLiteral(" kb");
    if (value >= 1073741824)
        return lanhe::FixedNumberText(value / 1073741824, 2, false) + QStringLiteral(" Gb");
    return lanhe::FixedNumberText(value / 1048576, 2, false) + QStringLiteral(" Mb");
}

double TExcelMask::RaiseToIntPower(double base, int exponent)
{
    // Widened before negating, so INT_MIN does not overflow.
    long long n = exponent;
    const bool reciprocal = n < 0;
    if (reciprocal)
        n = -n;
    double result = 1;
    double square = base;
    // Squaring by bits of n: for 10^3, bit 1 gives result 10 and square 100, bit 2 gives result
    // 1000.
    while (n > 0) {
        if (n & 1)
            result *= square;
        square *= square;
        n >>= 1;
    }
    return reciprocal ? 1 / result : result;
}

double TExcelMask::RaiseToPower(double base, double exponent)
{
    // Zero exponent gives 1 before any other check, even for base 0.
    if (exponent == 0)
        return 1;
    // Avoids log(0) for positive exponents.
    if (base == 0 && exponent > 0)
        return 0;
    // Integral exponents within int range take the squaring path, which has no log rounding.
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= INT_MAX)
        return RaiseToIntPower(base, static_cast<int>(exponent));
    return std::exp(exponent * std::log(base));
}
