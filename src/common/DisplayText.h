#pragma once
#include <QString>
#include <QVariant>

namespace lanhe {

// A value as the result grids show it and the grid exports write it: dates "yyyy-MM-dd",
// numbers without trailing zeros, a Null as nothing.
QString DisplayText(const QVariant& value);

} // namespace lanhe
