#pragma once
#include <QString>
#include <QVariant>

namespace lanhe {

// A value as the result grids show it and the grid exports write it: dates "yyyy-MM-dd",
// numbers without trailing zeros, a Null as nothing.
QString DisplayText(const QVariant& value);

// The characters of a number as DisplayText writes it, into room for NumberChars characters;
// returns the end. Fifteen significant digits, trailing zeros dropped.
inline constexpr int NumberChars = 32;
char* WriteNumberChars(char* out, double value);

} // namespace lanhe
