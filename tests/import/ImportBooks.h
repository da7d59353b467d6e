#pragma once
#include "TestSql.h"
#include "import/PaymentImport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <initializer_list>
#include <utility>

// Workbooks in the payment import's column layout, written by python3-xlwt through the
// script the build makes the template with, and the household register they are imported into.

// The settings the import reads, as a test sets them.
struct TestImportContext : lanhe::ImportContext
{
    QString decimals = QStringLiteral("2");
    QString waterLoss = QStringLiteral("是");
    QString DecimalsSetting() const override { return decimals; }
    QString WaterLossSetting() const override { return waterLoss; }
};

inline QString SystemPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3");
}

// One row: the cells by column; a cell not given is no cell. A value is a number, a text, or
// {"v": value, "fmt": number format}.
inline QJsonArray SheetRow(std::initializer_list<std::pair<int, QJsonValue>> cells)
{
    QJsonArray row;
    for (const auto& [column, value] : cells) {
        while (row.size() <= column)
            row.append(QJsonValue());
        row[column] = value;
    }
    return row;
}

inline QJsonArray WithCell(QJsonArray row, int column, const QJsonValue& value)
{
    while (row.size() <= column)
        row.append(QJsonValue());
    row[column] = value;
    return row;
}

inline QJsonObject Formatted(const QJsonValue& value, const QString& format)
{
    return QJsonObject{{QStringLiteral("v"), value}, {QStringLiteral("fmt"), format}};
}

// Writes the rows under the header row into `path`; stops the test when python3-xlwt fails.
inline QString WriteImportBook(const QString& path, const QList<QJsonArray>& rows)
{
    QJsonArray all;
    for (const QJsonArray& row : rows)
        all.append(row);
    const QString json = path + QStringLiteral(".json");
    QFile f(json);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(json));
    f.write(QJsonDocument(all).toJson());
    f.close();
    QProcess py;
    py.start(SystemPython(), {qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/src/import/import_book.py"), path, json});
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        qFatal("import_book.py failed: %s", py.readAllStandardError().constData());
    return path;
}

// A full row of household H01 for 2026-03: property fee for two months, the three meters,
// two fee items (the second of amount 0) and every remark.
inline QJsonArray FullRow()
{
    return SheetRow({{0, 2026}, {1, 3}, {3, "H01"}, {4, "张三"}, {5, 2}, {6, "一季度"}, {7, 150}, {8, 9},
                     {9, 80}, {10, 1.5}, {11, 30.5}, {12, 0}, {13, "卫生费"}, {14, 10.5}, {15, "全年"},
                     {16, "停车费"}, {17, 0}, {18, ""}, {22, "3月水"}, {23, "3月电"}, {24, "动力"},
                     {25, "李收"}, {26, "王抄"}, {27, "备注"}});
}

// H01 张三: loss ratio 10 %, property fee by area (80 m2 at 1.2), initial readings 100/50/20.
// H02 李四: no property fee, no loss ratio, initial readings 0.
// H03 王五: every price 1, property fee by area (1 m2 at 1.23456), initial readings 0.
inline void AddHouseholds()
{
    ExecSql(QStringLiteral(
        "insert into x_yhmcb (yhmc,pyzjh,yhbh,xh,sdj,ddj,ddj2,sshbl,sfmj,mj,dj,ssqy,sqcsl,dqcsl1,dqcsl2) values "
        "('张三','zs','H01',1,2.5,0.6,1.1,10,'是',80,1.2,'东区',100,50,20),"
        "('李四','ls','H02',2,3,0.5,0.8,0,'否',0,0,'西区',0,0,0),"
        "('王五','ww','H03',3,1,1,1,0,'是',1,1.23456,'南区',0,0,0)"));
}

// The whole content of the tables an import writes, to compare before and after.
inline QStringList ImportTables()
{
    QStringList all;
    for (const char* table : {"x_dfdjb", "x_djmxb", "x_chjlb"})
        all += SqlRows(QStringLiteral("select * from %1 order by iid").arg(QLatin1String(table)));
    return all;
}
