#pragma once
#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

// The widths of cell texts in one font, in whole pixels, a fraction of a pixel counting as a
// whole one: what a text needs so that a view's item draws it without shortening it.
//
// A grid widens its columns over every text it is handed, thousands of them, so laying each out
// would cost more than fetching the rows. Amounts, readings, dates and bill numbers, nearly every
// cell of a bill, are added up from the advances of their characters, once the font is found to
// give any two of those characters side by side exactly the sum of their advances; every other
// text is laid out once and its width remembered.
class TTextWidths
{
public:
    explicit TTextWidths(const QFont& font);

    const QFont& Font() const { return m_font; }
    int Width(QStringView text);
    int Width(QLatin1StringView text);
    int WidthOfUtf8(QByteArrayView text);

private:
    // The sum of the characters' advances in 64ths of a pixel, or -1 when one of them does not
    // add up.
    template <class Char>
    int Summed(const Char* begin, const Char* end) const;
    static int WholePixels(int sixtyfourths) { return (sixtyfourths + 63) / 64; }
    int LaidOut(QByteArrayView utf8);

    QFont m_font;
    QFontMetricsF m_metrics;
    // Advance in 64ths of a pixel of each character that sums exactly; 0 for the others.
    std::array<int, 128> m_summed{};
    // Texts laid out, by their UTF-8 bytes: a fetched text is looked up where it lies.
    struct THash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, int, THash, std::equal_to<>> m_laidOut;
};
