/*
 * Tests for the number-mask parser and renderer, the General and fixed-notation number texts, the
 * date-serial decoder and the power helpers. Each data-driven slot is fed by its _data partner,
 * and every row is run against fresh objects. A TExcelMask must get ParseMask before Section,
 * RenderMaskedNumber or RenderNumberSection are used, and a later ParseMask replaces every section
 * of the one before. The General and fixed number texts are each checked twice, once as a QString
 * and once as UTF-8 bytes, and both must give the same text.
 */
#include "workbook/DateSerial.h"
#include "workbook/ExcelMask.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookMessages.h"

#include <QTest>

#include <limits>

using namespace lanhe;

namespace {

// Used in rows whose expected text is empty or whose serial is invalid, because such a value
// cannot be shown.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Parses into a fresh TExcelMask on every call, so no section left from an earlier row can change
// the result.
QString Render(const QString& mask, double value)
{
    TExcelMask m;
    m.ParseMask(mask);
    return m.RenderMaskedNumber(value);
}

// Flattens a section's tokens into their kinds so that QTEST can compare the whole sequence with a
// single list column.
QList<int> TokenKinds(const MaskSection& section)
{
    QList<int> kinds;
    for (const MaskToken& t : section.tokens)
        kinds << t.kind;
    return kinds;
}

} // namespace

// The slots are only declared here and defined below; QtTest pairs each X_data with X by name.
class TestExcelMask : public QObject
{
    Q_OBJECT
private slots:
    void render_data();
    void render();
    void compile_data();
    void compile();
    void sectionsOfLastMask();
    void colourIsKept();
    void maskLength_data();
    void maskLength();
    void generalForm_data();
    void generalForm();
    void fixedNotation_data();
    void fixedNotation();
    void dateSerial_data();
    void dateSerial();
    void powers_data();
    void powers();
    void plainFixedSections_data();
    void plainFixedSections();
};

// Each row holds a mask, a value and the exact cell text expected. An empty text means the value
// cannot be shown with that mask.
void TestExcelMask::render_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Worked examples of the cell text.
    QTest::newRow("0") << "0" << 1234.5 << "1235";
    QTest::newRow("0.00") << "0.00" << 1234.5 << "1234.50";
    QTest::newRow("#,##0.00") << "#,##0.00" << 1234.5 << "1,234.50";
    QTest::newRow("#,##0.00 negative") << "#,##0.00" << -1234.5 << "-1,234.50";
    QTest::newRow("negative section") << "#,##0;(#,##0)" << -1234.0 << "(1,234)";
    QTest::newRow("000") << "000" << 42.0 << "042";
    QTest::newRow("0%") << "0%" << 0.123 << "12%";
    QTest::newRow("0.00%") << "0.00%" << 0.123 << "12.30%";
    // One trailing comma divides by 1000: 1234567 becomes 1234.567, which rounds to 1235 and is
    // grouped as 1,235.
    QTest::newRow("scaling comma") << "#,##0," << 1234567.0 << "1,235";
    QTest::newRow("zero section text") << "0.00;-0.00;\"zero\"" << 0.0 << "zero";
    // Each underscore writes a single space in place of the character after it, which gives the
    // leading and trailing blanks around $1,234.
    QTest::newRow("accounting") << "_($#,##0_);($#,##0)" << 1234.0 << " $1,234 ";
    QTest::newRow("chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << 45356.0 << "2024年3月5日";
    // The slashes come out as hyphens, and 0.75 of a day is 18:00.
    QTest::newRow("m/d/yy h:mm") << "m/d/yy h:mm" << 45356.75 << "3-5-24 18:00";
    QTest::newRow("h:mm AM/PM") << "h:mm AM/PM" << 0.5 << "12:00 PM";
    // 1.5 days read as elapsed hours is 36, with no wrap at 24.
    QTest::newRow("[h]:mm:ss") << "[h]:mm:ss" << 1.5 << "36:00:00";
    // With no placeholders in the mask, @ in a number section gives the General form, 1234.5.
    QTest::newRow("General stored as @") << "@" << 1234.5 << "1234.5";
    QTest::newRow("workbook date format") << "yyyy-mm-dd" << 45356.0 << "2024-03-05";
    QTest::newRow("year only") << "yyyy" << 45356.75 << "2024";

    // Placeholders take the formatted characters, whatever they are.
    QTest::newRow("no placeholder") << "\"n/a\"" << 7.0 << "n/a";
    // The negative section has no placeholder, so only its literal is shown and no minus sign is
    // added.
    QTest::newRow("no placeholder, negative section") << "0;\"n/a\"" << -5.0 << "n/a";
    // Here a ? after the point keeps its trailing zero, so 1.5 becomes 1.50 and not "1.5 ".
    QTest::newRow("0.?? keeps trailing zero") << "0.??" << 1.5 << "1.50";
    QTest::newRow("0.0?") << "0.0?" << 1.5 << "1.50";
    QTest::newRow("0.???") << "0.???" << 1.5 << "1.500";
    QTest::newRow("# of 0") << "#" << 0.0 << "0";
    QTest::newRow("? pads with space") << "???" << 5.0 << "  5";
    QTest::newRow("# grows to the left") << "#" << 123456.0 << "123456";
    QTest::newRow("half away from zero") << "0" << 2.5 << "3";
    QTest::newRow("half away from zero, negative") << "0" << -2.5 << "-3";
    // The double nearest 1.005 lies just below it, but read to 15 significant digits it is 1.005,
    // so it rounds up to 1.01.
    QTest::newRow("15 digits before rounding") << "0.00" << 1.005 << "1.01";
    QTest::newRow("rounds to zero, no sign") << "0.00" << -0.001 << "0.00";
    // Only four of the six commas count: 3e12 / 1e12 = 3. The compile row for the same mask
    // expects scalingCommas 4.
    QTest::newRow("four scaling commas at most") << "0,,,,,," << 3e12 << "3";
    QTest::newRow("million") << "0.0,," << 2500000.0 << "2.5";
    QTest::newRow("digits after date letters make a number") << "yyyy0" << 5.0 << "5";
    // 1e298 with mask "0" is written out in full as 299 digits, while 1e300 with #,##0 further
    // down gives no text at all.
    QTest::newRow("longest integer part") << "0" << 1e298 << QString(u'1') + QString(298, u'0');

    // Sections: positive; negative; zero; text.
    QTest::newRow("third section only for 0") << "0;-0;\"zero\"" << 0.0001 << "0";
    // A negative value takes the second section with its absolute value: 0.0001 rounds to 0 and
    // the section's own '-' stays.
    QTest::newRow("second section gets absolute value") << "0;-0;\"zero\"" << -0.0001 << "-0";
    QTest::newRow("two sections, zero") << "0;(0)" << 0.0 << "0";
    QTest::newRow("two sections, negative") << "0;(0)" << -3.0 << "(3)";
    // An empty second section lets the first section render the negative value with its own minus
    // sign.
    QTest::newRow("empty second section keeps sign") << "0.00;;0" << -1.5 << "-1.50";
    QTest::newRow("text section never for numbers") << "0;-0;\"zero\";\"x\"@" << 5.0 << "5";
    // Only four sections are read, so the quoted junk after the fourth separator is never reached.
    QTest::newRow("fourth separator ends the mask") << "0;-0;0;@;\"junk\"" << -2.0 << "-2";
    QTest::newRow("semicolon in quotes") << "\"a;b\"0" << 5.0 << "a;b5";
    // An empty first section renders the positive value in General form.
    QTest::newRow("empty first section") << ";(0)" << 1.5 << "1.5";

    // Literals, quoted text and escapes.
    QTest::newRow("escaped character") << "\\$0.00" << 3.0 << "$3.00";
    QTest::newRow("quoted unit") << "0 \"户\"" << 12.0 << "12 户";
    QTest::newRow("underscore gives a space") << "_(0_)" << 5.0 << " 5 ";
    QTest::newRow("star skipped") << "* #,##0" << 1234.0 << " 1,234";
    QTest::newRow("backslash at end") << "0\\" << 5.0 << "5";
    QTest::newRow("underscore at end") << "0_" << 5.0 << "5";
    // An unclosed quote, like the unclosed bracket below, ends the section there; only the part
    // before it renders.
    QTest::newRow("unclosed quote drops rest") << "0\"abc" << 5.0 << "5";
    QTest::newRow("unclosed bracket drops rest") << "0[Red" << 5.0 << "5";
    QTest::newRow("E without sign is plain") << "0 E" << 5.0 << "5 E";
    QTest::newRow("upper case letters are no date") << "D-M-Y" << 45356.0 << "D-M-Y";
    QTest::newRow("percent literal") << "0.0%" << 0.5 << "50.0%";
    // The backslash escapes a whole surrogate pair, and the underscore swallows a whole pair as
    // well, giving one space.
    QTest::newRow("character outside the basic plane") << "0\\\U00020000_\U00020000" << 1.0
                                                        << QString::fromUtf8("1\U00020000 ");

    // Colours and conditions are not shown.
    QTest::newRow("colour") << "[Red]0.00" << 1.5 << "1.50";
    QTest::newRow("colour in negative section") << "0;[Red]-0" << -4.0 << "-4";
    QTest::newRow("condition ignored") << "[>100]0" << 5.0 << "5";
    QTest::newRow("locale code ignored") << "[$-804]yyyy-mm-dd" << 45356.0 << "2024-03-05";

    // Exponent sections write a real exponent.
    QTest::newRow("exponent") << "0.00E+00" << 1234.5 << "1.23E+03";
    QTest::newRow("exponent of 0") << "0.00E+00" << 0.0 << "0.00E+00";
    QTest::newRow("exponent negative value") << "0.00E+00" << -1234.5 << "-1.23E+03";
    QTest::newRow("exponent small value") << "0.00E+00" << 0.00123 << "1.23E-03";
    // 9.996 rounds to 10.00 as a mantissa, so the carry moves it to 1.00 and raises the exponent
    // to 01.
    QTest::newRow("exponent carry") << "0.00E+00" << 9.996 << "1.00E+01";
    QTest::newRow("exponent three digits") << "0.00E+00" << 1e300 << "1.00E+300";
    QTest::newRow("exponent E- hides plus") << "0.0e-0" << 1234.5 << "1.2e3";
    QTest::newRow("exponent E- shows minus") << "0.0e-0" << 0.05 << "5.0e-2";
    // ##0 before the point keeps the exponent a multiple of three: 1234.5 = 1.2345E+3 and 12345 =
    // 12.345E+3.
    QTest::newRow("engineering") << "##0.0E+0" << 1234.5 << "1.2E+3";
    QTest::newRow("engineering two digits") << "##0.0E+0" << 12345.0 << "12.3E+3";
    QTest::newRow("engineering small") << "##0.0E+0" << 0.001234 << "1.2E-3";
    QTest::newRow("engineering carry") << "##0.0E+0" << 999.96 << "1.0E+3";
    // Two integer zeros give two mantissa digits: 1234.5 = 12.345E+2, shown as 12.3E+2.
    QTest::newRow("two integer zeros") << "00.0E+0" << 1234.5 << "12.3E+2";
    QTest::newRow("exponent without point") << "0E+00" << 1234.5 << "1E+03";
    QTest::newRow("text after exponent") << "0.0E+0\" m\"" << 1500.0 << "1.5E+3 m";

    // Dates and times.
    QTest::newRow("yy/m/d") << "yy/m/d" << 45356.0 << "24-3-5";
    // The month and weekday names are written in Chinese. Serial 45356 is a Tuesday, which matches
    // dayOfWeek 2 in dateSerial_data.
    QTest::newRow("mmm") << "mmm" << 45356.0 << "3月";
    QTest::newRow("mmmm") << "mmmm" << 45356.0 << "三月";
    QTest::newRow("mmmmm") << "mmmmm" << 45356.0 << "3";
    QTest::newRow("ddd") << "ddd" << 45356.0 << "周二";
    QTest::newRow("dddd") << "dddd" << 45356.0 << "星期二";
    QTest::newRow("dd/mm") << "dd/mm" << 45356.0 << "05-03";
    QTest::newRow("h:mm") << "h:mm" << 0.75 << "18:00";
    QTest::newRow("hh:mm:ss one second") << "hh:mm:ss" << 0.000011574 << "00:00:01";
    // mm before ss is read as minutes, and 83 seconds give 01:23; the .0 adds no fraction to the
    // text.
    QTest::newRow("mm:ss.0 is a time") << "mm:ss.0" << 83.0 / 86400 << "01:23";
    QTest::newRow("m before s is a minute") << "m:ss" << 83.0 / 86400 << "1:23";
    QTest::newRow("12-hour morning") << "h:mm:ss AM/PM" << 0.25 + 1.0 / 86400 << "6:00:01 AM";
    QTest::newRow("hh a/p") << "hh:mm a/p" << 0.75 << "06:00 p";
    QTest::newRow("midnight am/pm") << "h am/pm" << 0.0 << "12 am";
    // Upper-case A/P is not taken as a marker, so the hour stays 18 and the slash shows as a
    // hyphen.
    QTest::newRow("A/P is no marker") << "h A/P" << 0.75 << "18 A-P";
    // Serial 0 is 1899-12-30 (the epoch row in dateSerial_data), so serial 1 is the day after it.
    QTest::newRow("serial 1") << "yyyy-mm-dd" << 1.0 << "1899-12-31";
    QTest::newRow("last day") << "yyyy-mm-dd" << 2958465.0 << "9999-12-31";
    // For -1.25 the integer part picks 1899-12-29, and the size of the fraction, 0.25, gives
    // 06:00.
    QTest::newRow("negative serial") << "yyyy-mm-dd hh:mm" << -1.25 << "1899-12-29 06:00";
    // The fraction lies within rounding of a whole day, so the seconds carry through the hour and
    // the date into the next day.
    QTest::newRow("milliseconds carry into the next day") << "yyyy-mm-dd hh:mm:ss" << 45356.9999999999
                                                          << "2024-03-06 00:00:00";
    // 0.0625 of a day is 90 minutes; 0.001 of a day is 86.4 seconds, shown as 86; 1.99 days is
    // 47.76 hours, shown as 47 whole hours and 45 minutes.
    QTest::newRow("elapsed minutes") << "[mm]:ss" << 0.0625 << "90:00";
    QTest::newRow("elapsed seconds") << "[ss]" << 0.001 << "86";
    QTest::newRow("elapsed hours are whole hours") << "[h]:mm" << 1.99 << "47:45";

    // The size column of old workbooks.
    QTest::newRow("bytes 0") << "##,_b_y_t_e_s" << 0.0 << "0 bytes";
    QTest::newRow("bytes half to even") << "##,_b_y_t_e_s" << 512.5 << "512 bytes";
    QTest::newRow("bytes half to even up") << "##,_b_y_t_e_s" << 513.5 << "514 bytes";
    QTest::newRow("bytes negative") << "##,_b_y_t_e_s" << -3.0 << "-3 bytes";
    QTest::newRow("kb") << "##,_b_y_t_e_s" << 2048.0 << "2.00 kb";
    QTest::newRow("Mb") << "##,_b_y_t_e_s" << 1048576.0 << "1.00 Mb";
    QTest::newRow("Gb") << "##,_b_y_t_e_s" << 1610612736.0 << "1.50 Gb";

    // Values that cannot be shown give no text.
    QTest::newRow("infinity") << "0.00" << kInf << "";
    QTest::newRow("minus infinity") << "0.00;(0.00)" << -kInf << "";
    QTest::newRow("NaN") << "#,##0" << kNaN << "";
    QTest::newRow("NaN as text section") << "@" << kNaN << "";
    QTest::newRow("NaN as date") << "yyyy" << kNaN << "";
    QTest::newRow("NaN as bytes") << "##,_b_y_t_e_s" << kNaN << "";
    QTest::newRow("integer part too long") << "#,##0" << 1e300 << "";
    QTest::newRow("percent overflows") << "0%" << 1e307 << "";
    // The last day is serial 2958465 (9999-12-31), so 3e6 is past it.
    QTest::newRow("date after 9999") << "yyyy" << 3e6 << "";
    QTest::newRow("date before year 1") << "yyyy" << -700000.0 << "";
    QTest::newRow("elapsed beyond dates") << "[h]" << 1e12 << "";
}

void TestExcelMask::render()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Render(mask, value), text);
}

// Each row names the section index to inspect and its expected token kinds, flags, decimals,
// scaling commas and point position.
void TestExcelMask::compile_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("section");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("scalingCommas");
    QTest::addColumn<int>("decimalPointPos");

    // decimalPointPos is the index in the kinds list where the point's kind sits: index 5 here, 4
    // in mm:ss.0, 2 in 0.00E+00, and -1 when there is no point.
    QTest::newRow("#,##0.00") << "#,##0.00" << 0 << QList<int>{33, 3, 3, 3, 5, 31, 5, 5} << 0x06 << 2 << 0 << 5;
    QTest::newRow("scaling commas capped") << "0,,,,,," << 0 << QList<int>{33, 5} << 0x02 << 0 << 4 << -1;
    QTest::newRow("h:mm AM/PM") << "h:mm AM/PM" << 0 << QList<int>{19, 1, 23, 1, 28} << 0x20 << 0 << 0 << -1;
    QTest::newRow("hh:mm am/pm") << "hh:mm am/pm" << 0 << QList<int>{20, 1, 23, 1, 29} << 0x20 << 0 << 0 << -1;
    QTest::newRow("mm:ss.0") << "mm:ss.0" << 0 << QList<int>{23, 1, 26, 33, 31, 5} << 0x24 << 1 << 0 << 4;
    QTest::newRow("month") << "m" << 0 << QList<int>{8} << 0x20 << 0 << 0 << -1;
    QTest::newRow("month names") << "mmm mmmm mmmmmm" << 0 << QList<int>{10, 1, 11, 1, 12} << 0x20 << 0 << 0 << -1;
    QTest::newRow("years and days") << "y yyy d dd ddd ddddd"
                                    << 0 << QList<int>{6, 1, 7, 1, 13, 1, 14, 1, 15, 1, 16} << 0x20 << 0 << 0 << -1;
    QTest::newRow("elapsed") << "[h]:mm:ss" << 0 << QList<int>{21, 1, 23, 1, 26} << 0x20 << 0 << 0 << -1;
    QTest::newRow("minutes after elapsed hours") << "[h]:mm" << 0 << QList<int>{21, 1, 23} << 0x20 << 0 << 0 << -1;
    QTest::newRow("elapsed lower case") << "[mm]:[ss]" << 0 << QList<int>{24, 1, 27} << 0x20 << 0 << 0 << -1;
    QTest::newRow("minute across literals") << "h\"h\"mm" << 0 << QList<int>{17, 2, 23} << 0x20 << 0 << 0 << -1;
    // Section index 2 selects the zero section of a three-part mask.
    QTest::newRow("zero section") << "0;-0;0" << 2 << QList<int>{33, 5} << 0x40 << 0 << 0 << -1;
    QTest::newRow("text section") << "0;-0;@" << 2 << QList<int>{0} << 0x01 << 0 << 0 << -1;
    QTest::newRow("exponent") << "0.00E+00" << 0 << QList<int>{33, 5, 31, 5, 5, 0, 5, 5} << 0x14 << 4 << 0 << 2;
    // A trailing digit removes the 0x20 flag that every date mask above carries, so yyyy0 renders
    // as a number.
    QTest::newRow("digits clear the date flag") << "yyyy0" << 0 << QList<int>{7, 33, 5} << 0x00 << 0 << 0 << -1;
    QTest::newRow("percent") << "0%" << 0 << QList<int>{33, 5, 32} << 0x08 << 0 << 0 << -1;
}

// QTEST compares each value with the column of the same name in the current row.
void TestExcelMask::compile()
{
    QFETCH(QString, mask);
    QFETCH(int, section);
    TExcelMask m;
    m.ParseMask(mask);
    const std::optional<MaskSection>& s = m.Section(section);
    QVERIFY(s.has_value());
    QTEST(TokenKinds(*s), "kinds");
    QTEST(int(s->flags), "flags");
    QTEST(s->decimals, "decimals");
    QTEST(s->scalingCommas, "scalingCommas");
    QTEST(s->decimalPointPos, "decimalPointPos");
}

// Parsing again drops all earlier sections: "0;;0" leaves section 1 empty and section 3 absent,
// and indices out of range, -1 among them, give nothing. A null section renders in General form,
// so 0.1 + 0.2 gives 0.3.
void TestExcelMask::sectionsOfLastMask()
{
    TExcelMask m;
    m.ParseMask("0;(0);\"zero\"");
    QVERIFY(m.Section(1).has_value());
    m.ParseMask("0;;0");
    QCOMPARE(m.Mask(), "0;;0");
    QVERIFY(m.Section(0).has_value());
    QVERIFY(!m.Section(1).has_value());
    QVERIFY(m.Section(2).has_value());
    QVERIFY(!m.Section(3).has_value());
    QVERIFY(!m.Section(4).has_value());
    QVERIFY(!m.Section(-1).has_value());
    QCOMPARE(m.RenderMaskedNumber(-2), "-2");
    QCOMPARE(TExcelMask::RenderNumberSection(nullptr, 0.1 + 0.2), "0.3");
}

// Colour names are matched whatever their case: Blue is stored as 0x0000FF and red as 0xFF0000.
void TestExcelMask::colourIsKept()
{
    TExcelMask m;
    m.ParseMask("[Blue]0;[red]-0");
    QCOMPARE(m.Section(0)->colour, 0x0000FFu);
    QCOMPARE(m.Section(1)->colour, 0xFF0000u);
}

// The limit is 255 counted units, and each 户 counts as two, so 127 of them plus one digit make
// 255, while 128 of them make 256.
void TestExcelMask::maskLength_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("255") << QString(255, u'0') << true;
    QTest::newRow("256") << QString(256, u'0') << false;
    QTest::newRow("255 bytes with chinese") << QString(127, u'户') + u'0' << true;
    QTest::newRow("256 bytes with chinese") << QString(128, u'户') << false;
}

// A valid mask is parsed first so that the rejected case shows the failed parse also clears the
// sections of the earlier mask.
void TestExcelMask::maskLength()
{
    QFETCH(QString, mask);
    QFETCH(bool, accepted);
    TExcelMask m;
    m.ParseMask("0.00");
    if (accepted) {
        m.ParseMask(mask);
        QVERIFY(m.Section(0).has_value());
        return;
    }
    try {
        m.ParseMask(mask);
        QFAIL("a mask of more than 255 bytes was taken");
    } catch (const EWorkbookError& e) {
        QCOMPARE(e.Message(), "Format string more than 255 characthers");
    }
    // Nothing of the earlier mask is left to render with.
    QVERIFY(!m.Section(0).has_value());
}

// 1e15 and above switch to E form while 999999999999999 stays whole; 0.00001 goes to E form while
// 0.0001 stays plain; negative zero prints as 0.
void TestExcelMask::generalForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("1234.5") << 1234.5 << "1234.5";
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("100") << 100.0 << "100";
    QTest::newRow("1E-5") << 0.00001 << "1E-5";
    QTest::newRow("0.0001") << 0.0001 << "0.0001";
    QTest::newRow("1E15") << 1e15 << "1E15";
    QTest::newRow("largest 15-digit whole") << 999999999999999.0 << "999999999999999";
    QTest::newRow("negative whole") << -45678.0 << "-45678";
    QTest::newRow("ten digits") << 1000000000.0 << "1000000000";
    QTest::newRow("whole below 1E15, odd") << -99999999999999.0 << "-99999999999999";
    QTest::newRow("day number") << 45000.0 << "45000";
    QTest::newRow("2E20") << 2e20 << "2E20";
    QTest::newRow("-0.5") << -0.5 << "-0.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("infinity") << kInf << "";
    QTest::newRow("NaN") << kNaN << "";
}

void TestExcelMask::generalForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(GeneralNumberText(value), text);
    // The same text put down in UTF-8.
    CellUtf8Buffer bytes;
    AppendGeneralNumberText(bytes, value);
    QCOMPARE(QString::fromUtf8(bytes.constData(), bytes.size()), text);
}

// 999.995 carries all the way into a new group, giving 1,000.00. With 17 decimals, the digits
// after the 15th significant one come out as zeros.
void TestExcelMask::fixedNotation_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("text");

    QTest::newRow("1.005") << 1.005 << 2 << false << "1.01";
    QTest::newRow("0.5") << 0.5 << 0 << false << "1";
    QTest::newRow("-2.5") << -2.5 << 0 << false << "-3";
    QTest::newRow("carry through separators") << 999.995 << 2 << true << "1,000.00";
    QTest::newRow("groups") << 1234567.891 << 2 << true << "1,234,567.89";
    QTest::newRow("negative groups") << -1234.0 << 0 << true << "-1,234";
    QTest::newRow("three digits") << 123.0 << 0 << true << "123";
    QTest::newRow("four digits") << 1000.0 << 0 << true << "1,000";
    QTest::newRow("six digits") << -999999.0 << 1 << true << "-999,999.0";
    QTest::newRow("seven digits") << 1000000.5 << 0 << true << "1,000,001";
    QTest::newRow("eleven digits") << 12345678901.25 << 2 << true << "12,345,678,901.25";
    QTest::newRow("below one") << 0.01 << 2 << true << "0.01";
    QTest::newRow("rounds to zero") << -0.004 << 2 << false << "0.00";
    QTest::newRow("four places") << 0.0625 << 4 << false << "0.0625";
    QTest::newRow("small") << 0.000123 << 5 << false << "0.00012";
    QTest::newRow("beyond 15 digits are zeros") << 1.0 / 3 << 17 << false << "0.33333333333333300";
    QTest::newRow("NaN") << kNaN << 2 << false << "";
}

void TestExcelMask::fixedNotation()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(QString, text);
    QCOMPARE(FixedNumberText(value, decimals, thousands), text);
    CellUtf8Buffer bytes;
    AppendFixedNumberText(bytes, value, decimals, thousands);
    QCOMPARE(QString::fromUtf8(bytes.constData(), bytes.size()), text);
}

// dayOfWeek counts from Sunday as 0: the epoch 1899-12-30 is 6 and 2024-03-05 is 2. Valid serials
// run from -693593 (0001-01-01) to 2958465.
void TestExcelMask::dateSerial_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("parts"); // year, month, day, day of week, hour, minute, second, ms

    QTest::newRow("2024-03-05 18:00") << 45356.75 << true << QList<int>{2024, 3, 5, 2, 18, 0, 0, 0};
    QTest::newRow("epoch") << 0.0 << true << QList<int>{1899, 12, 30, 6, 0, 0, 0, 0};
    QTest::newRow("negative") << -1.25 << true << QList<int>{1899, 12, 29, 5, 6, 0, 0, 0};
    // 1.5 seconds after noon is split into second 1 and millisecond 500.
    QTest::newRow("milliseconds") << 0.5 + 1.5 / 86400 << true << QList<int>{1899, 12, 30, 6, 12, 0, 1, 500};
    QTest::newRow("first day") << -693593.0 << true << QList<int>{1, 1, 1, 1, 0, 0, 0, 0};
    QTest::newRow("before first day") << -693594.0 << false << QList<int>{};
    QTest::newRow("after last day") << 2958466.0 << false << QList<int>{};
    QTest::newRow("NaN") << kNaN << false << QList<int>{};
    QTest::newRow("infinity") << kInf << false << QList<int>{};
}

// The parts are compared only when the decoder returns a value.
void TestExcelMask::dateSerial()
{
    QFETCH(double, serial);
    QFETCH(bool, valid);
    QFETCH(QList<int>, parts);
    const std::optional<DateTimeParts> p = DecodeDateSerial(serial);
    QCOMPARE(p.has_value(), valid);
    if (p)
        QCOMPARE((QList<int>{p->year, p->month, p->day, p->dayOfWeek, p->hour, p->minute, p->second,
                             p->millisecond}),
                 parts);
}

// Edge rows include 0^0 = 1, 0^3 = 0 and a fractional exponent.
void TestExcelMask::powers_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("exponent");
    QTest::addColumn<double>("result");

    QTest::newRow("10^3") << 10.0 << 3.0 << 1000.0;
    QTest::newRow("10^12") << 10.0 << 12.0 << 1e12;
    QTest::newRow("10^-2") << 10.0 << -2.0 << 0.01;
    QTest::newRow("2^10") << 2.0 << 10.0 << 1024.0;
    QTest::newRow("2^-1") << 2.0 << -1.0 << 0.5;
    QTest::newRow("5^0") << 5.0 << 0.0 << 1.0;
    QTest::newRow("0^0") << 0.0 << 0.0 << 1.0;
    QTest::newRow("0^3") << 0.0 << 3.0 << 0.0;
    QTest::newRow("4^0.5") << 4.0 << 0.5 << 2.0;
}

// qFuzzyCompare cannot compare with zero, so 1 is added to both sides. The integer helper is tried
// only when the exponent is whole, so 4^0.5 skips it.
void TestExcelMask::powers()
{
    QFETCH(double, base);
    QFETCH(double, exponent);
    QFETCH(double, result);
    QVERIFY(qFuzzyCompare(1 + TExcelMask::RaiseToPower(base, exponent), 1 + result));
    if (exponent == int(exponent))
        QVERIFY(qFuzzyCompare(1 + TExcelMask::RaiseToIntPower(base, int(exponent)), 1 + result));
}

// Sections that are fixed notation and nothing more are rendered without their tokens; the text
// must be the one the tokens give, for every kind of value.
void TestExcelMask::plainFixedSections_data()
{
    // The first list holds masks of only digit placeholders, optional grouping and at most one
    // point. The second holds near misses: two integer zeros, ?0, a trailing point, percent,
    // exponent, a scaling comma, literals, two points, parentheses, text and a date.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("plain");
    for (const char* m : {"0", "0.00", "#,##0.00", "#,##0", "#.##", "#?", "##0.0?", "0.000000"})
        QTest::newRow(m) << QString::fromLatin1(m) << true;
    for (const char* m : {"00.0", "?0", "0.", "0%", "0.00E+00", "#,##0,", "x0.00", "0.00x", "0.0.0", "(0.00)", "@", "yyyy"})
        QTest::newRow(m) << QString::fromLatin1(m) << false;
}

// A copy with plainFixed cleared is forced down the token path, so every value must give the same
// text by both routes.
void TestExcelMask::plainFixedSections()
{
    QFETCH(QString, mask);
    QFETCH(bool, plain);
    TExcelMask m;
    m.ParseMask(mask);
    QCOMPARE(m.Section(0)->plainFixed, plain);
    MaskSection tokens = *m.Section(0);
    tokens.plainFixed = false;
    // The values include halfway and just-below-halfway cases, 15-digit and very large magnitudes,
    // tiny values and 1/3.
    const double values[] = {0, 0.5, -0.5, 1, -1, 7.125, 1234.5, -1234567.891, 0.0049, 0.005, 999.9999,
                             123456789012345.0, 1e20, -3e298, 1e299, 1e300, 1.5e-10, 1.0 / 3};
    for (double v : values)
        QCOMPARE(TExcelMask::RenderNumberSection(&*m.Section(0), v), TExcelMask::RenderNumberSection(&tokens, v));
}

QTEST_GUILESS_MAIN(TestExcelMask)
#include "tst_excelmask.moc"
