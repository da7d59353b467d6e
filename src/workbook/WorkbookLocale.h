#pragma once
#include <QChar>
#include <QStringView>

#include <array>

// The user-locale settings that shape the text of workbook cells. They are fixed for this
// system (the import reads amounts back with "." as the decimal separator), never taken
// from the environment of the machine the program runs on.
struct WorkbookLocale
{
    QChar decimalSeparator;
    QChar thousandSeparator;
    QChar dateSeparator;
    QChar timeSeparator;
    QStringView shortDateFormat; // "yyyy-MM-dd": four-digit year, two-digit month and day
    QStringView shortTimeFormat; // "H:mm": hour of the 24-hour clock without leading zero
    std::array<QStringView, 12> shortMonthNames;
    std::array<QStringView, 12> longMonthNames;
    std::array<QStringView, 7> shortDayNames; // Sunday first
    std::array<QStringView, 7> longDayNames;  // Sunday first
};

namespace lanhe {

inline constexpr WorkbookLocale kWorkbookLocale{
    u'.',
    u',',
    u'-',
    u':',
    u"yyyy-MM-dd",
    u"H:mm",
    {u"1月", u"2月", u"3月", u"4月", u"5月", u"6月", u"7月", u"8月", u"9月", u"10月", u"11月",
     u"12月"},
    {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月", u"七月", u"八月", u"九月", u"十月",
     u"十一月", u"十二月"},
    {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"},
    {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"},
};

} // namespace lanhe
