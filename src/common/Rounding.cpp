#include "common/Rounding.h"

#include <cmath>
#include <iterator>

namespace lanhe {

qint64 RoundHalfUpToInt(double x)
{
    const double t = std::trunc(x);
    const double f = x - t;
    const auto whole = static_cast<qint64>(t);
    return f >= 0.5 ? whole + 1 : whole;
}

double RoundHalfUp(int decimals, double x)
{
    qint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    // The product is formed in extended precision and only then rounded to a double, so that an
    // amount such as 2.675 (held just below) still scales to exactly 267.5 and goes up.
    const auto y = static_cast<double>(static_cast<long double>(x) * static_cast<long double>(factor));
    return static_cast<double>(RoundHalfUpToInt(y)) / static_cast<double>(factor);
}

double PowerOfTen(int decimals)
{
    static constexpr double Exact[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals < int(std::size(Exact)))
        return Exact[decimals];
    return std::pow(10.0, decimals);
}

} // namespace lanhe
