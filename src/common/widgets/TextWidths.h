#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>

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
    int Width(const QString& text);

private:
    int LaidOut(const QString& text);

    QFont m_font;
    QFontMetricsF m_metrics;
    // Advance in 64ths of a pixel of each character that sums exactly; 0 for the others.
    std::array<int, 128> m_summed{};
    QHash<QString, int> m_laidOut;
};
