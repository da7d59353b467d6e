#pragma once
#include <optional>

// A workbook date serial: days since 1899-12-30, the fraction being the time of day.
struct DateTimeParts
{
    int year = 0;
    int month = 0;      // 1 to 12
    int day = 0;        // 1 to 31
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;       // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    long long totalMilliseconds = 0; // the whole serial, for elapsed hours, minutes, seconds
};

namespace lanhe {

// The serial is taken to the millisecond (rounded), then split into date and time of day;
// for a negative serial the whole part names the day and the fraction, without its sign,
// the time of day (-1.25 is 1899-12-29 06:00).
// Gives nothing for NaN, infinities and dates outside the years 1 to 9999.
std::optional<DateTimeParts> DecodeDateSerial(double serial);

} // namespace lanhe
