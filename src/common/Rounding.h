#pragma once
#include <QtGlobal>

namespace lanhe {

// Half up, measured on the value as the double holds it: a fraction of at least one half goes up,
// anything else is cut toward zero, so negative values are always cut (-2.5 gives -2).
qint64 RoundHalfUpToInt(double x);

// Rounds money amounts to a number of decimals (0 to 3 in practice; 1 factor when decimals <= 0).
double RoundHalfUp(int decimals, double x);

// 10 raised to `decimals`, as std::pow gives it; taken from a table for the usual few.
double PowerOfTen(int decimals);

} // namespace lanhe
