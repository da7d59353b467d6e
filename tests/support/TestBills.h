#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>

// Stored bills for query, correction and print tests. A bill is its number plus the columns
// a test cares about; the rest keep the defaults below (a 2024 bill of household 1001, unpaid).
//
//     AddBill("0002", {{"yhbh", "1202"}, {"dyf", "是"}, {"sfrq", "2024-02-10"}});
//     AddBillLine("0002", "水费", 12.5);
qlonglong AddBill(const QString& djh, const QVariantHash& columns = {});
void AddBillLine(const QString& djh, const QString& kxnr, double je);

// A bill of household A01 as the entry page holds it after the arithmetic: water 100 -> 123,
// lighting 50 -> 80, a property fee and one fee item; paid. Keys are the controls' names.
QHash<QString, QString> EntryPageBill();
