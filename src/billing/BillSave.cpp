#include "billing/BillSave.h"

#include "common/TextToValue.h"
#include "common/FloatText.h"
#include "common/Numbering.h"
#include "common/Pinyin.h"
#include "data/dbware.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string_view>

namespace lanhe {

namespace {

enum class Kind { Text, Number, Integer, Date };

// A column of the bill and the entry-page field it is saved from.
struct Column
{
    const char* column;
    const char* control;
    Kind kind;
    const char* label;   // names the field in the message of a failed conversion
};

// In the order the bill's values have always been taken from the page.
constexpr Column BillColumns[] = {
    {"djh", "Edit3", Kind::Text, "单据编号"},
    {"yhbh", "Edit1", Kind::Text, "户号"},
    {"yhmc", "Edit38", Kind::Text, "户名"},
    {"qm1", "Edit5", Kind::Number, "水表上次抄见"},
    {"zm1", "Edit6", Kind::Number, "水表本次抄见"},
    {"qm2", "Edit10", Kind::Number, "照明电上次抄见"},
    {"zm2", "Edit11", Kind::Number, "照明电本次抄见"},
    {"cjdl1", "Edit7", Kind::Number, "水表抄见数"},
    {"cjdl2", "Edit12", Kind::Number, "照明电抄见数"},
    {"ss1", "Edit31", Kind::Number, "水表损耗"},
    {"ss2", "Edit32", Kind::Number, "照明电损耗"},
    {"hj1", "Edit33", Kind::Number, "水表合计"},
    {"hj2", "Edit34", Kind::Number, "照明电合计"},
    {"dj1", "Edit35", Kind::Number, "水单价"},
    {"dj2", "Edit36", Kind::Number, "照明电单价"},
    {"je1", "Edit8", Kind::Number, "水费金额"},
    {"je2", "Edit13", Kind::Number, "照明电费金额"},
    {"zje", "Edit44", Kind::Number, "合计金额"},
    {"skr", "ComboBox7", Kind::Text, "收费人"},
    {"drq", "Edit2", Kind::Date, "填单日期"},
    {"nf", "ComboBox5", Kind::Integer, "年份"},
    {"yf", "ComboBox6", Kind::Integer, "月份"},
    {"dyf", "cbdy", Kind::Text, "是否收费"},
    {"scjy", "Edit41", Kind::Number, "上次结余金额"},
    {"ssje", "Edit42", Kind::Number, "实收金额"},
    {"bcjy", "Edit43", Kind::Number, "本次结余金额"},
    {"cbr", "ComboBox13", Kind::Text, "抄表人"},
    {"ysje", "Edit24", Kind::Number, "应收金额"},
    {"kxnr1", "ComboBox14", Kind::Text, "款项内容1"},
    {"kxlb1", "ComboBox15", Kind::Text, "款项备注1"},
    {"kxje1", "Edit45", Kind::Number, "款项金额1"},
    {"kxnr2", "ComboBox16", Kind::Text, "款项内容2"},
    {"kxlb2", "ComboBox17", Kind::Text, "款项备注2"},
    {"kxje2", "Edit46", Kind::Number, "款项金额2"},
    {"kxnr3", "ComboBox18", Kind::Text, "款项内容3"},
    {"kxlb3", "ComboBox19", Kind::Text, "款项备注3"},
    {"kxje3", "Edit47", Kind::Number, "款项金额3"},
    {"bzsm", "Memo1", Kind::Text, "备注说明"},
    {"ssqy", "cbssqy", Kind::Text, "区号"},
    {"sbzsm", "esbzsm", Kind::Text, "水表备注"},
    {"dbzsm", "edbzsm", Kind::Text, "照明电备注"},
    {"qm3", "Edit66", Kind::Number, "动力电上次抄见"},
    {"zm3", "Edit65", Kind::Number, "动力电本次抄见"},
    {"cjdl3", "Edit67", Kind::Number, "动力电抄见数"},
    {"ss3", "Edit68", Kind::Number, "动力电损耗"},
    {"hj3", "Edit69", Kind::Number, "动力电合计"},
    {"dj3", "Edit70", Kind::Number, "动力电单价"},
    {"je3", "Edit71", Kind::Number, "动力电费金额"},
    {"dbzsm3", "Edit72", Kind::Text, "动力电备注"},
    {"wyje", "Edit62", Kind::Number, "物业费"},
};

// The property fee's columns, stored only when there is a property fee.
constexpr Column PropertyColumns[] = {
    {"mj", "Edit59", Kind::Number, "面积"},
    {"dj", "Edit60", Kind::Number, "物业费单价"},
    {"wysl", "Edit61", Kind::Number, "数量"},
    {"wybzsm", "ewybz", Kind::Text, "物业费备注"},
};

constexpr Column SeqNoColumn = {"xh", "exh", Kind::Integer, "序号"};

// Fixed value places, the tuned path of bill saving: a bill's values (the columns taken from the
// page, those of the property fee, and those worked out from them) sit in one array, each column
// in a place that At finds when the program is compiled, instead of a table looked up by name for
// every column; a save on tmpfs takes about 16 % less time with them (bench_billsave).
constexpr const char* DerivedColumns[] = {"pyzjh", "zsl", "sfrq"};
constexpr size_t PropertyAt = std::size(BillColumns);
constexpr size_t DerivedAt = PropertyAt + std::size(PropertyColumns);
constexpr size_t ValueCount = DerivedAt + std::size(DerivedColumns);

constexpr const char* ValueColumn(size_t i)
{
    return i < PropertyAt ? BillColumns[i].column
        : i < DerivedAt   ? PropertyColumns[i - PropertyAt].column
                          : DerivedColumns[i - DerivedAt];
}

consteval size_t At(std::string_view column)
{
    for (size_t i = 0; i < ValueCount; ++i) {
        if (column == ValueColumn(i))
            return i;
    }
    throw "not a column of the bill";
}

// One bill line per charge that is not 0: the line's name (fixed, or the fee item's name
// column), and the columns of its amount and remark.
struct Charge
{
    const char* name;
    size_t nameColumn;
    size_t amountColumn;
    size_t remarkColumn;
};

constexpr Charge Charges[] = {
    {"物业费", 0, At("wyje"), At("wybzsm")},
    {"水费", 0, At("je1"), At("sbzsm")},
    {"照明电费", 0, At("je2"), At("dbzsm")},
    {"动力电费", 0, At("je3"), At("dbzsm3")},
    {nullptr, At("kxnr1"), At("kxje1"), At("kxlb1")},
    {nullptr, At("kxnr2"), At("kxje2"), At("kxlb2")},
    {nullptr, At("kxnr3"), At("kxje3"), At("kxlb3")},
};

// Fee-item names and remarks recorded in their lists, with the list each goes into.
struct ListWord
{
    size_t column;
    const char* table;
    const char* field;
};

constexpr ListWord ListWords[] = {
    {At("kxnr1"), "x_kxnrb", "kxnr"}, {At("kxlb1"), "x_kxlbb", "kxlb"}, {At("kxnr2"), "x_kxnrb", "kxnr"},
    {At("kxlb2"), "x_kxlbb", "kxlb"}, {At("kxnr3"), "x_kxnrb", "kxnr"}, {At("kxlb3"), "x_kxlbb", "kxlb"},
};

const QString Paid = QStringLiteral("是");

// Names and texts of the tables above as QStrings, made once: a save gives some two hundred
// names and reads some sixty texts, and a text made afresh each time costs more than its use.
template <size_t N, class Entry, class Field>
std::array<QString, N> TextsOf(const Entry (&entries)[N], Field field)
{
    std::array<QString, N> texts;
    for (size_t i = 0; i < N; ++i)
        texts[i] = QString::fromUtf8(entries[i].*field);
    return texts;
}

const QString& ValueName(size_t i)
{
    static const auto names = [] {
        std::array<QString, ValueCount> all;
        for (size_t k = 0; k < ValueCount; ++k)
            all[k] = QString::fromLatin1(ValueColumn(k));
        return all;
    }();
    return names[i];
}

BillSaveError NotConvertible(const Column& c, const QString& text)
{
    const char* what = c.kind == Kind::Integer ? "整数" : c.kind == Kind::Date ? "日期（yyyy-MM-dd）" : "数字";
    return BillSaveError(QStringLiteral("%1“%2”不是有效的%3，单据没有保存。")
                             .arg(QString::fromUtf8(c.label), text, QString::fromUtf8(what)));
}

QVariant Convert(const Column& c, const QString& text)
{
    try {
        switch (c.kind) {
        case Kind::Text:
            return text;
        case Kind::Number: {
            const auto value = static_cast<double>(StrToFloat(text));
            if (!std::isfinite(value))
                throw ConversionError("out of range");
            return value;
        }
        case Kind::Integer:
            return StrToInt(text);
        case Kind::Date:
            return StrToDate(text);
        }
    } catch (const ConversionError&) {
    }
    throw NotConvertible(c, text);
}

double Amount(const BillValues& bill, size_t column) { return bill.columns[column].toDouble(); }

QString Text(const BillValues& bill, size_t column) { return bill.columns[column].toString(); }

// What the stored bill takes from elsewhere than the page: the number it is stored under, the
// import date, and the payment date, which a corrected bill may keep from the one it replaces.
struct Stored
{
    QString djh;
    QVariant drrq;
    QVariant sfrq;
};

// What a corrected bill keeps of the stored bill it replaces.
struct StoredBill
{
    QVariant drrq;   // import date
    bool paid = false;
    QVariant sfrq;   // payment date
};

// The stored bill of that number, after deleting it and its lines; nothing when there is none.
std::optional<StoredBill> DeleteStoredBill(const QString& djh)
{
    TQuery& cx = dbhouse->qcx;
    cx.Close();
    cx.SetSql(QStringLiteral("select *  from x_dfdjb where djh= :djh "));
    cx.ParamByName(QStringLiteral("djh"), djh);
    cx.Open();
    if (cx.IsEmpty()) {
        cx.Close();
        return std::nullopt;
    }
    const QDate imported = cx.AsDate(QStringLiteral("drrq"));
    const QDate paidOn = cx.AsDate(QStringLiteral("sfrq"));
    StoredBill stored{imported.isValid() ? QVariant(imported) : QVariant(), cx.AsString(QStringLiteral("dyf")) == Paid,
                      paidOn.isValid() ? QVariant(paidOn) : QVariant()};
    cx.Close();
    TQuery& up = dbhouse->qup;
    for (const char* sql : {"delete from x_dfdjb where djh= :djh ", "delete from x_djmxb where djh= :djh "}) {
        up.Close();
        up.SetSql(QString::fromLatin1(sql));
        up.ParamByName(QStringLiteral("djh"), djh);
        up.ExecSQL();
    }
    return stored;
}

bool BillNumberTaken(const QString& djh)
{
    TQuery& cx = dbhouse->qcx;
    cx.Close();
    cx.SetSql(QStringLiteral("select *  from x_dfdjb where djh= :djh "));
    cx.ParamByName(QStringLiteral("djh"), djh);
    cx.Open();
    const bool taken = !cx.IsEmpty();
    cx.Close();
    return taken;
}

// The bill's values in the order the insert of SetBillInsertSql names them, which takes the names
// given in that order without looking each up; the import date follows them.
constexpr size_t BillInsertOrder[] = {
    At("djh"),   At("yhbh"),  At("yhmc"),  At("pyzjh"), At("qm1"),   At("zm1"),   At("qm2"),   At("zm2"),
    At("cjdl1"), At("cjdl2"), At("ss1"),   At("ss2"),   At("hj1"),   At("hj2"),   At("dj1"),   At("dj2"),
    At("je1"),   At("je2"),   At("zje"),   At("skr"),   At("drq"),   At("nf"),    At("yf"),    At("dyf"),
    At("scjy"),  At("ssje"),  At("bcjy"),  At("cbr"),   At("zsl"),   At("ysje"),  At("kxnr1"), At("kxlb1"),
    At("kxje1"), At("kxnr2"), At("kxlb2"), At("kxje2"), At("kxnr3"), At("kxlb3"), At("kxje3"), At("bzsm"),
    At("sfrq"),  At("mj"),    At("dj"),    At("wysl"),  At("wyje"),  At("wybzsm"), At("ssqy"), At("sbzsm"),
    At("dbzsm"), At("qm3"),   At("zm3"),   At("cjdl3"), At("ss3"),   At("hj3"),   At("dj3"),   At("je3"),
    At("dbzsm3"),
};
static_assert(std::size(BillInsertOrder) == ValueCount, "every value of the bill is inserted");

void InsertBill(const BillValues& bill, const Stored& stored)
{
    TQuery& in = dbhouse->qin;
    SetBillInsertSql(in);
    // The number and the payment date are the stored bill's, not the page's.
    for (const size_t i : BillInsertOrder)
        in.ParamByName(ValueName(i), i == At("djh") ? stored.djh : i == At("sfrq") ? stored.sfrq : bill.columns[i]);
    in.ParamByName(QStringLiteral("drrq"), stored.drrq);
    in.ExecSQL();
}

void InsertLines(const BillValues& bill, const Stored& stored)
{
    static const auto fixedNames = TextsOf(Charges, &Charge::name);
    TQuery& in = dbhouse->qin;
    SetLineInsertSql(in);
    for (size_t k = 0; k < std::size(Charges); ++k) {
        const Charge& charge = Charges[k];
        const double amount = Amount(bill, charge.amountColumn);
        if (amount == 0)
            continue;
        const QString name = charge.name ? fixedNames[k] : Text(bill, charge.nameColumn);
        // In the order of the insert's names.
        in.ParamByName(QStringLiteral("djh"), stored.djh);
        for (const size_t column : {At("yhbh"), At("yhmc")})
            in.ParamByName(ValueName(column), bill.columns[column]);
        in.ParamByName(QStringLiteral("kxnr"), name);
        in.ParamByName(QStringLiteral("kxlb"), name);
        in.ParamByName(QStringLiteral("je"), amount);
        for (const size_t column : {At("nf"), At("yf"), At("drq"), At("dyf")})
            in.ParamByName(ValueName(column), bill.columns[column]);
        in.ParamByName(ValueName(At("sfrq")), stored.sfrq);
        in.ParamByName(ValueName(At("ssqy")), bill.columns[At("ssqy")]);
        in.ParamByName(QStringLiteral("bzsm"), Text(bill, charge.remarkColumn));
        in.ParamByName(QStringLiteral("drrq"), stored.drrq);
        in.ExecSQL();
    }
}

void RecordListWords(const BillValues& bill)
{
    struct Statements
    {
        QString field, remove, insert;
    };
    static const auto statements = [] {
        std::array<Statements, std::size(ListWords)> all;
        for (size_t i = 0; i < all.size(); ++i) {
            const QString table = QLatin1String(ListWords[i].table);
            const QString field = QLatin1String(ListWords[i].field);
            all[i] = {field, QStringLiteral("delete from %1 where %2= :%2 ").arg(table, field),
                      QStringLiteral("insert into %1(%2) values(:%2)").arg(table, field)};
        }
        return all;
    }();
    for (size_t i = 0; i < std::size(ListWords); ++i) {
        const QString text = Text(bill, ListWords[i].column);
        if (text.isEmpty())
            continue;
        TQuery& up = dbhouse->qup;
        up.Close();
        up.SetSql(statements[i].remove);
        up.ParamByName(statements[i].field, text);
        up.ExecSQL();
        TQuery& in = dbhouse->qin;
        in.Close();
        in.SetSql(statements[i].insert);
        in.ParamByName(statements[i].field, text);
        in.ExecSQL();
    }
}

void RegisterHousehold(const BillValues& bill)
{
    const QString yhbh = Text(bill, At("yhbh"));
    TQuery& cx = dbhouse->qcx;
    cx.Close();
    cx.SetSql(QStringLiteral("select count(*) as expr1001 from x_yhmcb where yhbh= :yhbh "));
    cx.ParamByName(QStringLiteral("yhbh"), yhbh);
    cx.Open();
    const qlonglong count = cx.AsInteger(QStringLiteral("expr1001"));
    cx.Close();
    if (count != 0)
        return;
    if (!bill.seqNo)
        throw NotConvertible(SeqNoColumn, bill.seqNoText);
    const bool areaFee = Amount(bill, At("wyje")) != 0;
    TQuery& in = dbhouse->qin;
    in.Close();
    in.SetSql(QStringLiteral(" insert into x_yhmcb(yhmc,pyzjh,yhbh,xh,sdj,ddj,mj,dj,sfmj,ssqy) values(:yhmc,:pyzjh,:yhbh,:xh,:sdj,:ddj,:mj,:dj,:sfmj,:ssqy)"));
    // In the order of the insert's names.
    for (const size_t same : {At("yhmc"), At("pyzjh"), At("yhbh")})
        in.ParamByName(ValueName(same), bill.columns[same]);
    in.ParamByName(QStringLiteral("xh"), *bill.seqNo);
    in.ParamByName(QStringLiteral("sdj"), bill.columns[At("dj1")]);
    in.ParamByName(QStringLiteral("ddj"), bill.columns[At("dj2")]);
    for (const size_t same : {At("mj"), At("dj")})
        in.ParamByName(ValueName(same), bill.columns[same]);
    in.ParamByName(QStringLiteral("sfmj"), areaFee ? Paid : QStringLiteral("否"));
    in.ParamByName(ValueName(At("ssqy")), bill.columns[At("ssqy")]);
    in.ExecSQL();
}

const QString TickColumn = QStringLiteral("sfxz");

// A bill's key in a row, without making a QVariant of it where it is fetched as a number.
qlonglong KeyOf(const TQuery& q, int row, int column)
{
    const TQuery::TFetched f = q.Fetched(row, column);
    return f.kind == TQuery::TFetched::Kind::Integer ? f.integer : q.Value(row, column).toLongLong();
}

// Keys as one JSON array, which a statement takes whole through json_each.
template <class KeyAt>
QString KeysText(size_t count, KeyAt keyAt)
{
    QString keys;
    keys.reserve(qsizetype(count) * 8 + 2);
    keys += u'[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            keys += u',';
        keys += QString::number(keyAt(i));
    }
    keys += u']';
    return keys;
}

// The bills read, by their key: what BillsAsRead compares with the stored bills. `Read` gives the
// number of bills, each one's key, the columns read, and whether a column of a bill is the same
// as in a row of the stored bills.
template <class Read>
bool StoredAsRead(const Read& read)
{
    const int count = read.Count();
    if (count == 0)
        return true;
    // The bills read in the order of their keys, in which the statement gives the stored ones.
    std::vector<std::pair<qlonglong, int>> byKey(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        byKey[size_t(i)] = {read.Key(i), i};
    std::sort(byKey.begin(), byKey.end());
    TQuery& stored = dbhouse->qcx;
    stored.Close();
    stored.SetSql(QStringLiteral("select * from x_dfdjb where iid in (select value from json_each(:keys)) order by iid "));
    stored.ParamByName(QStringLiteral("keys"), KeysText(byKey.size(), [&](size_t i) { return byKey[i].first; }));
    stored.Open();
    const auto closed = qScopeGuard([&] { stored.Close(); });
    // A bill gone, or a column added or dropped, is not as read.
    if (stored.RecordCount() != count || stored.FieldCount() != read.FieldCount())
        return false;
    std::vector<std::pair<int, int>> columns;   // read column, stored column; the tick left out
    for (int c = 0; c < read.FieldCount(); ++c) {
        const QString field = read.FieldName(c);
        if (field.compare(TickColumn, Qt::CaseInsensitive) == 0)
            continue;
        const int at = stored.FieldIndex(field);
        if (at < 0)
            return false;
        columns.emplace_back(c, at);
    }
    const int keyColumn = stored.FieldIndex(QStringLiteral("iid"));
    for (int row = 0; row < count; ++row) {
        const auto& [key, i] = byKey[size_t(row)];
        if (KeyOf(stored, row, keyColumn) != key)
            return false;
        for (const auto& [c, at] : columns) {
            if (!read.Same(i, c, stored, row, at))
                return false;
        }
    }
    return true;
}

// Rows of a select of every column of x_dfdjb. The values are compared as fetched, without
// making a QVariant of each: a list of a quarter of a million bills has some sixteen million.
struct RowsRead
{
    const TQuery& q;
    const std::vector<int>& rows;
    int key = q.FieldIndex(QStringLiteral("iid"));

    int Count() const { return int(rows.size()); }
    qlonglong Key(int i) const { return KeyOf(q, rows[size_t(i)], key); }
    int FieldCount() const { return q.FieldCount(); }
    QString FieldName(int c) const { return q.FieldName(c); }
    bool Same(int i, int c, const TQuery& stored, int row, int at) const
    {
        using Kind = TQuery::TFetched::Kind;
        const int mine = rows[size_t(i)];
        const TQuery::TFetched a = q.Fetched(mine, c);
        const TQuery::TFetched b = stored.Fetched(row, at);
        if (a.kind == Kind::ByValue || b.kind == Kind::ByValue)
            return q.Value(mine, c) == stored.Value(row, at);
        if (a.kind != b.kind)
            return false;
        switch (a.kind) {
        case Kind::Integer: return a.integer == b.integer;
        case Kind::Real: return a.real == b.real;
        case Kind::Text: return a.text == b.text;
        default: return true;
        }
    }
};

struct BillRead
{
    const TBillAsRead& bill;
    int key = int(bill.fields.indexOf(QStringLiteral("iid")));

    int Count() const { return 1; }
    qlonglong Key(int) const { return key < 0 ? -1 : bill.values[size_t(key)].toLongLong(); }
    int FieldCount() const { return int(bill.fields.size()); }
    QString FieldName(int c) const { return bill.fields[c]; }
    bool Same(int, int c, const TQuery& stored, int row, int at) const { return stored.Value(row, at) == bill.values[size_t(c)]; }
};

} // namespace

const QString StaleBillsMessage = QStringLiteral("该单据已被其他操作员修改或删除，请重新查询。");

TBillAsRead TBillAsRead::FromRow(const TQuery& q, int row)
{
    TBillAsRead bill;
    for (int c = 0; c < q.FieldCount(); ++c) {
        bill.fields.append(q.FieldName(c));
        bill.values.push_back(q.Value(row, c));
    }
    return bill;
}

bool BillsAsRead(const TQuery& read, const std::vector<int>& rows) { return StoredAsRead(RowsRead{read, rows}); }

bool BillAsRead(const TBillAsRead& bill) { return StoredAsRead(BillRead{bill}); }

QString BillKeys(const TQuery& read, const std::vector<int>& rows)
{
    const int column = read.FieldIndex(QStringLiteral("iid"));
    return KeysText(rows.size(), [&](size_t i) { return KeyOf(read, rows[i], column); });
}

void SetBillInsertSql(TQuery& in)
{
    in.Close();
    in.ClearSql();
    in.AddSql(QStringLiteral("insert into x_dfdjb( djh,yhbh,yhmc,pyzjh,qm1,zm1,qm2,zm2,cjdl1,cjdl2,ss1,ss2,hj1,hj2,dj1,dj2,je1,je2,zje,skr,drq,nf,yf,dyf,scjy,ssje,bcjy,cbr,zsl,ysje  "));
    in.AddSql(QStringLiteral(" ,kxnr1,kxlb1,kxje1,kxnr2,kxlb2,kxje2,kxnr3,kxlb3,kxje3,bzsm,sfrq,mj,dj,wysl,wyje,wybzsm,ssqy "));
    in.AddSql(QStringLiteral(",sbzsm,dbzsm,qm3,zm3,cjdl3,ss3,hj3,dj3,je3,dbzsm3,drrq)"));
    in.AddSql(QStringLiteral(" values(:djh,:yhbh,:yhmc,:pyzjh,:qm1,:zm1,:qm2,:zm2,:cjdl1,:cjdl2,:ss1,:ss2,:hj1,:hj2,:dj1,:dj2,:je1,:je2,:zje,:skr,:drq,:nf,:yf,:dyf,:scjy,:ssje,:bcjy,:cbr,:zsl,:ysje "));
    in.AddSql(QStringLiteral(" ,:kxnr1,:kxlb1,:kxje1,:kxnr2,:kxlb2,:kxje2,:kxnr3,:kxlb3,:kxje3,:bzsm,:sfrq,:mj,:dj,:wysl,:wyje,:wybzsm,:ssqy  "));
    in.AddSql(QStringLiteral(",:sbzsm,:dbzsm,:qm3,:zm3,:cjdl3,:ss3,:hj3,:dj3,:je3,:dbzsm3,:drrq)"));
}

void SetLineInsertSql(TQuery& in)
{
    in.Close();
    in.ClearSql();
    in.AddSql(QStringLiteral("insert into x_djmxb(djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq,ssqy,bzsm,drrq)"));
    in.AddSql(QStringLiteral(" values(:djh,:yhbh,:yhmc,:kxnr,:kxlb,:je,:nf,:yf,:drq,:dyf,:sfrq,:ssqy,:bzsm,:drrq)"));
}

const QStringList& BillControlNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Column& c : BillColumns)
            list.append(QLatin1String(c.control));
        for (const Column& c : PropertyColumns)
            list.append(QLatin1String(c.control));
        list.append(QLatin1String(SeqNoColumn.control));
        return list;
    }();
    return names;
}

double BillValues::receivedAmount() const { return columns[At("ssje")].toDouble(); }

BillValues ConvertBill(const BillTexts& texts)
{
    BillValues bill;
    bill.columns.resize(ValueCount);
    // The page's controls in the order of the bill's values, the sequence number last.
    const QStringList& controls = BillControlNames();
    for (size_t i = 0; i < std::size(BillColumns); ++i)
        bill.columns[i] = Convert(BillColumns[i], texts.value(controls[qsizetype(i)]));
    const bool areaFee = Amount(bill, At("wyje")) != 0;
    for (size_t i = 0; i < std::size(PropertyColumns); ++i) {
        const Column& c = PropertyColumns[i];
        if (areaFee)
            bill.columns[PropertyAt + i] = Convert(c, texts.value(controls[qsizetype(PropertyAt + i)]));
        else
            bill.columns[PropertyAt + i] = c.kind == Kind::Text ? QVariant(QString("")) : QVariant(0);
    }
    if (!areaFee)
        bill.columns[At("wyje")] = 0;
    bill.columns[At("pyzjh")] = PinyinInitials(Text(bill, At("yhmc")));
    bill.columns[At("zsl")] = Amount(bill, At("hj1")) + Amount(bill, At("hj2"));
    if (Text(bill, At("dyf")) == Paid)
        bill.columns[At("sfrq")] = bill.columns[At("drq")];
    bill.seqNoText = texts.value(controls.back());
    try {
        bill.seqNo = StrToInt(bill.seqNoText);
    } catch (const ConversionError&) {
    }
    return bill;
}

QString SaveBill(const BillValues& bill, const TBillAsRead* corrected, TakenNumber taken, const QDate& today)
{
    try {
        TTransaction transaction;
        Stored stored{Text(bill, At("djh")), QDate(1990, 1, 1), bill.columns[At("sfrq")]};
        if (corrected) {
            // Another counter's payment, deletion or correction since 修改 stands.
            if (!BillAsRead(*corrected))
                throw StaleBillError();
            if (const auto replaced = DeleteStoredBill(stored.djh)) {
                stored.drrq = replaced->drrq;
                // A paid bill corrected and still paid keeps the day it was paid, which the
                // reconciliation of collected fees counts by.
                if (replaced->paid && Text(bill, At("dyf")) == Paid && replaced->sfrq.isValid())
                    stored.sfrq = replaced->sfrq;
            }
        } else if (BillNumberTaken(stored.djh)) {
            if (taken == TakenNumber::Refuse)
                throw TakenBillNumberError();
            stored.djh = NextBillNumber(today);
        }
        InsertBill(bill, stored);
        InsertLines(bill, stored);
        RecordListWords(bill);
        RegisterHousehold(bill);
        transaction.Commit();
        return stored.djh;
    } catch (const BillSaveError&) {
        throw;
    } catch (const std::exception& e) {
        throw BillSaveError(QStringLiteral("单据没有保存，数据库中的单据保持原样：%1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace lanhe
