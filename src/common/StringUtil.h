#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace lanhe {

// Splits at every separator, keeping empty items: a rights list "a|b|" gives a, b and an empty
// last item; an empty text gives one empty item.
QStringList SplitToStrings(const QString& text, QChar separator);

} // namespace lanhe
