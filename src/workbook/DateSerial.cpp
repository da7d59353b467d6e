/*
 * Splits a workbook date serial into calendar date, weekday and time of day, counting days from
 * 1899-12-30 with std::chrono calendar types.
 */
#include "workbook/DateSerial.h"

#include <chrono>
#include <cmath>

namespace lanhe {

namespace {

constexpr long long kMsPerDay = 86'400'000;
// Day numbers of 0001-01-01 and 9999-12-31 counted from 1899-12-30.
constexpr long long kFirstDay = -693'593;
constexpr long long kLastDay = 2'958'465;

} // namespace

std::optional<DateTimeParts> DecodeDateSerial(double serial)
{
    // Also keeps the product below within the range of a 64-bit integer.
    if (!std::isfinite(serial) || serial <= kFirstDay - 1 || serial >= kLastDay + 1)
        return std::nullopt;
    const long long ms = std::llround(serial * static_cast<double>(kMsPerDay));
    // Division truncates toward zero, so -0.5 gives day 0 at 12:00, not the day before.
    const long long day = ms / kMsPerDay;
    // The time of day drops the remainder's sign: 0.75 and -0.75 both give 18:00 on 1899-12-30.
    const long long msOfDay = std::llabs(ms % kMsPerDay);
    // Rounding to the millisecond can carry a serial just below kLastDay + 1 into the following
    // day, which this rejects.
    if (day < kFirstDay || day > kLastDay)
        return std::nullopt;

    using namespace std::chrono;
    const sys_days date = sys_days{year{1899} / December / 30} + days{day};
    const year_month_day ymd{date};
    DateTimeParts parts;
    parts.year = static_cast<int>(ymd.year());
    parts.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    parts.dayOfWeek = static_cast<int>(weekday{date}.c_encoding());
    parts.hour = static_cast<int>(msOfDay / 3'600'000);
    parts.minute = static_cast<int>(msOfDay / 60'000 % 60);
    parts.second = static_cast<int>(msOfDay / 1000 % 60);
    parts.millisecond = static_cast<int>(msOfDay % 1000);
    parts.totalMilliseconds = ms;
    return parts;
}

} // namespace lanhe
