#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace lanhe {

// Splits at every separator, keeping empty items: a rights list "a|b|" gives a, b and an empty
// last item; an empty text gives one empty item.
QStringList SplitToStrings(const QString& text, QChar separator);

// Damaged text: half of a character pair without its other half. Files written from it take
// the replacement character U+FFFD in its place, as every reader can decode that.
bool HasLonePairHalf(QStringView text);
QString WithLonePairHalvesReplaced(QStringView text);

// How many of the first `count` units to take so that no character pair is cut in two.
qsizetype WholeCharacterCount(QStringView text, qsizetype count);

} // namespace lanhe
