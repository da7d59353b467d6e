#include "common/widgets/TextWidths.h"

#include <cmath>

namespace {

// The characters of amounts, readings, dates and times, and of most bill numbers.
constexpr char16_t NumberCharacters[] = u"0123456789.-: ";

// Texts of other characters remembered at most: the names and remarks of a long list, not every
// text the office ever looked at.
constexpr qsizetype MaxRemembered = 1 << 14;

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

int TTextWidths::Width(const QString& text)
{
    int sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const int advance = u < m_summed.size() ? m_summed[u] : 0;
        if (advance == 0)
            return LaidOut(text);
        sum += advance;
    }
    return (sum + 63) / 64;
}

int TTextWidths::LaidOut(const QString& text)
{
    if (const auto known = m_laidOut.constFind(text); known != m_laidOut.constEnd())
        return *known;
    if (m_laidOut.size() >= MaxRemembered)
        m_laidOut.clear();
    const int width = int(std::ceil(m_metrics.horizontalAdvance(text)));
    m_laidOut.insert(text, width);
    return width;
}
