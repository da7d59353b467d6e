#include "common/widgets/TextWidths.h"

#include <cmath>
#include <type_traits>

namespace {

// The characters of amounts, readings, dates and times, and of most bill numbers.
constexpr char16_t NumberCharacters[] = u"0123456789.-: ";

// Texts of other characters remembered at most: the names and remarks of a long list, not every
// text the office ever looked at.
constexpr size_t MaxRemembered = 1 << 14;

int Sixtyfourths(qreal advance) { return qRound(advance * 64); }

} // namespace

TTextWidths::TTextWidths(const QFont& font) : m_font(font), m_metrics(font)
{
    const QStringView chars(NumberCharacters);
    for (const QChar c : chars)
        m_summed[c.unicode()] = Sixtyfourths(m_metrics.horizontalAdvance(c));
    // A font that kerns a pair, or joins it into one glyph, lays those two out by the text.
    for (const QChar a : chars) {
        for (const QChar b : chars) {
            const int pair = Sixtyfourths(m_metrics.horizontalAdvance(QString(a) + b));
            int& first = m_summed[a.unicode()];
            int& second = m_summed[b.unicode()];
            if (first > 0 && second > 0 && pair != first + second)
                first = second = 0;
        }
    }
}

template <class Char>
int TTextWidths::Summed(const Char* begin, const Char* end) const
{
    int sum = 0;
    for (const Char* c = begin; c != end; ++c) {
        const auto u = static_cast<std::make_unsigned_t<Char>>(*c);
        const int advance = u < m_summed.size() ? m_summed[u] : 0;
        if (advance == 0)
            return -1;
        sum += advance;
    }
    return sum;
}

int TTextWidths::Width(QStringView text)
{
    const int sum = Summed(text.utf16(), text.utf16() + text.size());
    return sum >= 0 ? WholePixels(sum) : LaidOut(text.toUtf8());
}

int TTextWidths::Width(QLatin1StringView text)
{
    const int sum = Summed(text.data(), text.data() + text.size());
    return sum >= 0 ? WholePixels(sum) : LaidOut(QString(text).toUtf8());
}

int TTextWidths::WidthOfUtf8(QByteArrayView text)
{
    // A byte below 128 is a character of its own in UTF-8.
    const int sum = Summed(text.data(), text.data() + text.size());
    return sum >= 0 ? WholePixels(sum) : LaidOut(text);
}

int TTextWidths::LaidOut(QByteArrayView utf8)
{
    const std::string_view text(utf8.data(), size_t(utf8.size()));
    if (const auto known = m_laidOut.find(text); known != m_laidOut.end())
        return known->second;
    if (m_laidOut.size() >= MaxRemembered)
        m_laidOut.clear();
    const int width = int(std::ceil(m_metrics.horizontalAdvance(QString::fromUtf8(utf8))));
    m_laidOut.emplace(text, width);
    return width;
}
