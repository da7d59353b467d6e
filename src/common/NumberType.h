#pragma once
#include <QVariant>

namespace lanhe {

// Whether a value is held as a whole or floating number (a database column or a report field),
// whatever the value; a text that reads as a number is not.
bool IsNumberType(const QVariant& value);

} // namespace lanhe
