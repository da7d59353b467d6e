#pragma once
#include <QStringList>

class QComboBox;

namespace lanhe {

// Empties a drop-down list, its text included, and fills it with the items; the text stays empty.
void RefillComboBox(QComboBox& box, const QStringList& items);
// A filter list: "所有" (no filter) first, then the items; the text reads "所有".
void RefillFilterComboBox(QComboBox& box, const QStringList& items);

} // namespace lanhe
