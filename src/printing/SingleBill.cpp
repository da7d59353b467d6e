/*
 * Builds the print row of the single bill on the entry page from the page's control texts. The
 * Columns table pairs each output column with the control that supplies its text and a Rule for
 * how that text is written. SingleBillControlNames lists every control that SingleBillPrintRow
 * reads: the table's controls first, then OtherControls. SingleBillPrintRow walks the same table,
 * converting each text through Value. It then adds the columns that come from several controls or
 * from fixed values. Because both functions read one table, a row added there is both requested
 * and printed.
 */
#include "printing/SingleBill.h"

#include "common/ChineseCapitals.h"
#include "common/FloatText.h"
#include "common/Pinyin.h"

namespace lanhe::printing {

namespace {

// How a column is written from its control.
enum class Rule
{
    Text,           // the text unchanged
    TextOrBlank,    // the text when its number is not zero, else ""
    ShortOrBlank,   // the short text of the number when not zero, else ""
    Price,          // "0.000" when not zero, else ""
    Amount,         // "0.00" when not zero, else ""
    Number,         // the number itself
};

// One table entry: the row's column name, the control name looked up in the texts hash, and the
// rule that turns the text into the value.
struct Column
{
    const char* column;
    const char* control;
    Rule rule;
};

// The order here sets the order of names in SingleBillControlNames and of inserts into the row.
const Column Columns[] = {
    {"djh", "Edit3", Rule::Text}, {"yhbh", "Edit1", Rule::Text}, {"yhmc", "Edit38", Rule::Text},
    {"qm1", "Edit5", Rule::TextOrBlank}, {"zm1", "Edit6", Rule::TextOrBlank},
    {"qm2", "Edit10", Rule::TextOrBlank}, {"zm2", "Edit11", Rule::TextOrBlank},
    {"cjdl1", "Edit7", Rule::TextOrBlank}, {"cjdl2", "Edit12", Rule::TextOrBlank},
    {"ss1", "Edit31", Rule::TextOrBlank}, {"ss2", "Edit32", Rule::TextOrBlank},
    {"hj1", "Edit33", Rule::TextOrBlank}, {"hj2", "Edit34", Rule::TextOrBlank},
    {"dj1", "Edit35", Rule::Price}, {"dj2", "Edit36", Rule::Price},
    {"je1", "Edit8", Rule::Amount}, {"je2", "Edit13", Rule::Amount}, {"zje", "Edit44", Rule::Amount},
    {"skr", "ComboBox7", Rule::Text}, {"drq", "Edit2", Rule::Text},
    {"nf", "ComboBox5", Rule::Text}, {"yf", "ComboBox6", Rule::Text},
    {"dwz", "Edit37", Rule::Text}, {"scjy", "Edit41", Rule::Number}, {"bcjy", "Edit43", Rule::Number},
    {"cbr", "ComboBox13", Rule::Text}, {"ysje", "Edit24", Rule::Text},
    {"kxnr1", "ComboBox14", Rule::Text}, {"kxlb1", "ComboBox15", Rule::Text}, {"kxje1", "Edit45", Rule::Number},
    {"kxnr2", "ComboBox16", Rule::Text}, {"kxlb2", "ComboBox17", Rule::Text}, {"kxje2", "Edit46", Rule::Number},
    {"kxnr3", "ComboBox18", Rule::Text}, {"kxlb3", "ComboBox19", Rule::Text}, {"kxje3", "Edit47", Rule::Number},
    {"bzsm", "Memo1", Rule::Text},
    {"dj", "Edit60", Rule::TextOrBlank}, {"wysl", "Edit61", Rule::TextOrBlank}, {"wyje", "Edit62", Rule::Amount},
    {"ssqy", "cbssqy", Rule::Text}, {"sbzsm", "esbzsm", Rule::Text}, {"dbzsm", "edbzsm", Rule::Text},
    {"zm3", "Edit65", Rule::ShortOrBlank}, {"qm3", "Edit66", Rule::ShortOrBlank},
    {"cjdl3", "Edit67", Rule::ShortOrBlank}, {"ss3", "Edit68", Rule::ShortOrBlank},
    {"hj3", "Edit69", Rule::ShortOrBlank}, {"dj3", "Edit70", Rule::Price}, {"je3", "Edit71", Rule::Amount},
    {"dbzsm3", "Edit72", Rule::Text},
};

// Controls read beyond the column table: received amount, property area and remark.
const char* const OtherControls[] = {"Edit42", "Edit59", "ewybz"};

// A text that is not a number throws out of here (ConversionError, per the header). Rule::Text
// never calls this, so a text column accepts any text, while every other rule fails on such text.
double Number(const QString& text) { return double(StrToFloat(text)); }

// Example with Rule::TextOrBlank: "0012" reads as 12, which is not zero, so "0012" is kept as
// typed; "0" or "0.00" reads as 0 and gives an empty QString. Rule::Number gives the double
// itself, not text.
QVariant Value(Rule rule, const QString& text)
{
    switch (rule) {
    case Rule::Text:
        return text;
    case Rule::TextOrBlank:
        // Only an exact zero blanks the column; "0.001" is kept.
        return Number(text) != 0 ? text : QString();
    case Rule::ShortOrBlank:
        return ShortTextOrBlank(Number(text));
    case Rule::Price:
        return FixedTextOrBlank(Number(text), 3);
    case Rule::Amount:
        return FixedTextOrBlank(Number(text), 2);
    case Rule::Number:
        return Number(text);
    }
    // Reached only for a value outside the enum, and gives an invalid QVariant.
    return {};
}

} // namespace

const QStringList& SingleBillControlNames()
{
    // Built once, on the first call, by a function-local static, and then shared by every caller.
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : Columns)
            list << QLatin1String(c.control);
        for (const char* name : OtherControls)
            list << QLatin1String(name);
        return list;
    }();
    return names;
}

TPrintRow SingleBillPrintRow(const QHash<QString, QString>& texts, const QString& gsmc)
{
    auto text = [&](const char* control) { return texts.value(QLatin1String(control)); };
    TPrintRow row;
    // Table columns first; the inserts below add keys that are not in the table.
    for (const Column& c : Columns)
        row.insert(QLatin1String(c.column), Value(c.rule, text(c.control)));
    // pyzjh comes from the same Edit38 text that fills yhmc.
    row.insert(QStringLiteral("pyzjh"), PinyinInitials(text("Edit38")));
    row.insert(QStringLiteral("dyf"), QStringLiteral("否"));
    // jedx is built from the raw Edit42 text, while ssje below goes through its number.
    row.insert(QStringLiteral("jedx"), MoneyToChineseCapitals(text("Edit42")));
    const double received = Number(text("Edit42"));
    // Example: "35.5" gives "35.50"; "0" or "0.00" gives "0" rather than a blank.
    row.insert(QStringLiteral("ssje"), received != 0 ? FixedText(received, 2) : QStringLiteral("0"));
    // mj shows the area with its prefix only when the area is not zero, for example "面积:" followed
    // by "80"; otherwise it is empty.
    row.insert(QStringLiteral("mj"), Number(text("Edit59")) != 0 ? QStringLiteral("面积:") + text("Edit59") : QString());
    // Edit62 also fills wyje through the table. When its amount is zero, the remark and the fee
    // name below are both blank.
    const bool propertyFee = Number(text("Edit62")) != 0;
    row.insert(QStringLiteral("wybzsm"), propertyFee ? text("ewybz") : QString());
    row.insert(QStringLiteral("wymc"), propertyFee ? QStringLiteral("物业费") : QString());
    row.insert(QStringLiteral("gsmc"), gsmc);
    return row;
}

} // namespace lanhe::printing
