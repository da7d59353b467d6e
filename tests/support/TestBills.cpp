/*
 * Inserts stored bills and their fee lines through dbhouse's shared queries, and builds the
 * entry-page texts of one complete bill. AddBill starts from a default column set and merges the
 * caller's columns over it. It builds one insert from the merged names and then reads back the new
 * row's iid.
 */
#include "TestBills.h"

#include "data/dbware.h"

qlonglong AddBill(const QString& djh, const QVariantHash& columns)
{
    // These defaults are used for any column the caller does not give.
    QVariantHash values = {
        {QStringLiteral("yhbh"), QStringLiteral("1001")}, {QStringLiteral("yhmc"), QStringLiteral("住户")},
        {QStringLiteral("nf"), 2024},                     {QStringLiteral("yf"), 1},
        {QStringLiteral("ssqy"), QStringLiteral("A区")},  {QStringLiteral("drq"), QStringLiteral("2024-01-05")},
        {QStringLiteral("dyf"), QStringLiteral("否")},     {QStringLiteral("sfxz"), 0},
        {QStringLiteral("drrq"), QStringLiteral("1990-01-01")},
    };
    // A caller's column replaces the default of the same name or adds a new column.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        values.insert(it.key(), it.value());
    // The bill number goes in last, so a "djh" among the columns never wins over the argument.
    values.insert(QStringLiteral("djh"), djh);
    // The same key list builds the column list, the parameter list and the bindings, so they stay
    // in step even though QHash order is arbitrary.
    const QStringList names = values.keys();
    // qin is shared with the rest of the program, so it is closed before new SQL replaces whatever
    // it held.
    TQuery& q = dbhouse->qin;
    q.Close();
    // For names {yhbh, nf} the text becomes "insert into x_dfdjb (yhbh,nf) values (:yhbh,:nf)".
    q.SetSql(QStringLiteral("insert into x_dfdjb (%1) values (:%2)").arg(names.join(u','), names.join(QStringLiteral(",:"))));
    for (const QString& name : names)
        q.ParamByName(name, values.value(name));
    q.ExecSQL();
    TQuery& id = dbhouse->qcx;
    id.Close();
    // The largest iid in the table is taken as the id of the row just inserted.
    id.SetSql(QStringLiteral("select max(iid) as n from x_dfdjb"));
    id.Open();
    const qlonglong iid = id.AsInteger(QStringLiteral("n"));
    id.Close();
    return iid;
}

void AddBillLine(const QString& djh, const QString& kxnr, double je)
{
    TQuery& q = dbhouse->qin;
    q.Close();
    // The one :kxnr parameter fills both kxnr and kxlb, and every line gets dyf '否'.
    q.SetSql(QStringLiteral("insert into x_djmxb (djh,kxnr,kxlb,je,dyf) values (:djh,:kxnr,:kxnr,:je,'否')"));
    q.ParamByName(QStringLiteral("djh"), djh);
    q.ParamByName(QStringLiteral("kxnr"), kxnr);
    q.ParamByName(QStringLiteral("je"), je);
    q.ExecSQL();
}

// A bill of household A01 as the entry page holds it after the arithmetic: water 100 -> 123,
// lighting 50 -> 80, a property fee and one fee item; paid.
QHash<QString, QString> EntryPageBill()
{
    // The figures agree with each other: 123 − 100 = 23, 23 + 1.15 = 24.15 and 24.15 × 2.5 =
    // 60.375, shown as 60.38. Likewise 30 × 0.6 = 18 and 80 × 1.2 × 1 = 96. Also 60.38 + 18 + 96 +
    // 10 = 184.38, 184.38 − 4.38 = 180 and 200 − 180 = 20.
    QHash<QString, QString> t;
    const std::pair<const char*, const char*> fields[] = {
        {"Edit3", "202403000007"}, {"Edit1", "A01"}, {"Edit38", "张三"}, {"exh", "7"},
        {"ComboBox5", "2024"}, {"ComboBox6", "03"}, {"Edit2", "2024-03-15"}, {"cbdy", "是"}, {"cbssqy", "东区"},
        {"ComboBox7", "李收"}, {"ComboBox13", "王抄"},
        {"Edit6", "123"}, {"Edit5", "100"}, {"Edit7", "23"}, {"Edit31", "1.15"}, {"Edit33", "24.15"},
        {"Edit35", "2.5"}, {"Edit8", "60.38"}, {"esbzsm", "3月水"},
        {"Edit11", "80"}, {"Edit10", "50"}, {"Edit12", "30"}, {"Edit32", "0"}, {"Edit34", "30"},
        {"Edit36", "0.6"}, {"Edit13", "18"}, {"edbzsm", "3月电"},
        {"Edit65", "0"}, {"Edit66", "0"}, {"Edit67", "0"}, {"Edit68", "0"}, {"Edit69", "0"}, {"Edit70", "0"},
        {"Edit71", "0"}, {"Edit72", ""},
        {"Edit59", "80"}, {"Edit60", "1.2"}, {"Edit61", "1"}, {"Edit62", "96"}, {"ewybz", "一季度"},
        {"ComboBox14", "卫生费"}, {"Edit45", "10"}, {"ComboBox15", "全年"},
        {"ComboBox16", "停车费"}, {"Edit46", "0"}, {"ComboBox17", ""},
        {"ComboBox18", ""}, {"Edit47", "0"}, {"ComboBox19", ""},
        {"Edit44", "184.38"}, {"Edit41", "4.38"}, {"Edit24", "180"}, {"Edit42", "200"}, {"Edit43", "20"},
        {"Memo1", "备注"},
    };
    // The names and texts are UTF-8 literals, so they are decoded as UTF-8 to keep the Chinese
    // texts intact.
    for (const auto& [name, text] : fields)
        t.insert(QString::fromUtf8(name), QString::fromUtf8(text));
    return t;
}
