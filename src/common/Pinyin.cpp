#include "common/Pinyin.h"

#include "common/Gbk.h"
#include "common/PinyinTable.h"

#include <array>

namespace lanhe {

namespace {

constexpr unsigned char kNumeralLead = 0xA2;
constexpr unsigned char kFullWidthLead = 0xA3;
constexpr unsigned char kGreekLead = 0xA6;

// Single bytes that pass through, over the codes 0x20 to 0x7F, least significant bit first.
constexpr std::array<unsigned char, 12> kKeptSingleBytes = {
    0x7E, 0x6F, 0xFF, 0xD7, 0xFF, 0xFF, 0xFF, 0x6F, 0xFE, 0xFF, 0xFF, 0x07,
};

// Numbered forms of row 0xA2: each run counts from 1 at its first trail byte.
struct NumeralRun
{
    unsigned char first;
    unsigned char last;
};
constexpr std::array<NumeralRun, 6> kNumeralRuns = {{
    {0xA1, 0xAA}, // ⅰ to ⅹ
    {0xB1, 0xC4}, // ⒈ to ⒛
    {0xC5, 0xD8}, // ⑴ to ⒇
    {0xD9, 0xE2}, // ① to ⑩
    {0xE5, 0xEE}, // ㈠ to ㈩
    {0xF1, 0xFC}, // Ⅰ to Ⅻ
}};

// Greek letters of row 0xA6, shared by capitals (from 0xA1) and small letters (from 0xC1).
constexpr std::array<const char*, 24> kGreek = {
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o",
};

bool IsKeptSingleByte(unsigned char b)
{
    if (b < 0x20 || b > 0x7F)
        return false;
    const int bit = b - 0x20;
    return (kKeptSingleBytes[bit >> 3] >> (bit & 7)) & 1;
}

QString NumeralReading(unsigned char trail)
{
    for (const NumeralRun& run : kNumeralRuns) {
        if (trail >= run.first && trail <= run.last)
            return QString::number(trail - run.first + 1);
    }
    return {};
}

// Full-width brackets, digits, letters and square brackets become their ASCII forms.
QString FullWidthReading(unsigned char trail)
{
    const bool ascii = trail == 0xA8 || trail == 0xA9 || (trail >= 0xB0 && trail <= 0xB9)
        || (trail >= 0xC1 && trail <= 0xDB) || trail == 0xDD || (trail >= 0xE1 && trail <= 0xFA);
    return ascii ? QString(QChar(trail - 0x80)) : QString();
}

QString GreekReading(unsigned char trail)
{
    if (trail >= 0xA1 && trail <= 0xB8)
        return QString::fromLatin1(kGreek[trail - 0xA1]);
    if (trail >= 0xC1 && trail <= 0xD8)
        return QString::fromLatin1(kGreek[trail - 0xC1]);
    return {};
}

QString IdeographReading(unsigned char lead, unsigned char trail)
{
    using namespace pinyintable;
    const int row = lead - kFirstLead;
    const int column = trail - kFirstTrail;
    // A lead or trail byte of 0xFF lies outside the table.
    if (row >= kLeadCount || column >= kTrailCount)
        return {};
    return QString::fromLatin1(kSyllables[kReadingIndex[row * kTrailCount + column]]);
}

} // namespace

bool IsGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81;
}

QString CharToPinyin(const char* bytes, qsizetype count)
{
    if (count <= 0)
        return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (count >= 2 && lead >= 0x81 && static_cast<unsigned char>(bytes[1]) >= 0x40) {
        const auto trail = static_cast<unsigned char>(bytes[1]);
        switch (lead) {
        case kNumeralLead:
            return NumeralReading(trail);
        case kFullWidthLead:
            return FullWidthReading(trail);
        case kGreekLead:
            return GreekReading(trail);
        default:
            return IdeographReading(lead, trail);
        }
    }
    return IsKeptSingleByte(lead) ? QString(QChar(lead)) : QString();
}

QString CharPinyinInitial(const char* bytes, qsizetype count)
{
    return CharToPinyin(bytes, count).left(1);
}

QString PinyinInitials(const QString& text)
{
    const QByteArray gbk = ToGbk(text);
    QString result;
    for (qsizetype i = 0; i < gbk.size();) {
        const qsizetype count =
            IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        result += CharPinyinInitial(gbk.constData() + i, count);
        i += count;
    }
    return result;
}

} // namespace lanhe
