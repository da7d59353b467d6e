#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

class TQuery;

namespace lanhe {

// The texts of the entry page a bill is saved from, by control name ("Edit3", "ComboBox5", ...).
using BillTexts = QHash<QString, QString>;

// A bill converted from the entry page and ready to be written.
struct BillValues
{
    // Every parameter of the bill's insert into x_dfdjb except the import date drrq, which
    // comes from the bill it replaces; each column in its place (BillSave.cpp).
    std::vector<QVariant> columns;
    // x_yhmcb.xh for a household that the save registers. Empty when the sequence-number field
    // holds no integer: that fails the save only when the household is not registered yet.
    std::optional<int> seqNo;
    QString seqNoText;

    double receivedAmount() const;
};

// A bill that could not be saved; the text tells the operator why and that nothing was stored.
struct BillSaveError : std::runtime_error
{
    explicit BillSaveError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Closes the query and sets the insert of a bill into x_dfdjb, or of a bill line into x_djmxb,
// with one named parameter per column; bill saving and the import fill them.
void SetBillInsertSql(TQuery& in);
void SetLineInsertSql(TQuery& in);

// The number a printed bill shows was stored by another writer between its preview and its print.
struct TakenBillNumberError : BillSaveError
{
    TakenBillNumberError() : BillSaveError(QStringLiteral("单据编号已被占用，请关闭预览后重新打印。")) {}
};

// What a new bill's save does when another writer has stored a bill under its number meanwhile.
enum class TakenNumber
{
    DrawNext,   // stored under the next free number ("仅保存": nothing shows the number yet)
    Refuse,     // TakenBillNumberError: the number is already on the previewed bill
};

// Names of the controls whose texts ConvertBill reads.
const QStringList& BillControlNames();

// Converts the page's texts to the bill's values. Throws BillSaveError naming the first field
// whose text is not a number, an integer or a "yyyy-MM-dd" date.
BillValues ConvertBill(const BillTexts& texts);

// Told to the operator when a bill was corrected, deleted or otherwise changed by another counter
// since this one read it; nothing was written and the bills are to be listed again.
extern const QString StaleBillsMessage;

// A bill as this counter read it from x_dfdjb: every column by name, as fetched. The correction
// of a bill keeps it, so that the save finds out whether another counter changed the bill since.
struct TBillAsRead
{
    QStringList fields;
    std::vector<QVariant> values;

    // The bill in one row of a select of every column of x_dfdjb.
    static TBillAsRead FromRow(const TQuery& q, int row);
};

// Whether bills read earlier are in the file as they were read: found by their key iid, every
// column the same but the tick mark sfxz (a counter's own selection, which another counter's
// query clears). A corrected bill is stored under a new key, so it is not as read either.
// One statement reads them all (with dbhouse->qcx); the caller holds the write lock when what it
// writes next depends on the answer.
bool BillsAsRead(const TQuery& read, const std::vector<int>& rows);   // rows of a select * from x_dfdjb
bool BillAsRead(const TBillAsRead& bill);

// The keys (iid) of the bills in these rows, as the one JSON array that a statement takes whole
// with "iid in (select value from json_each(:keys))".
QString BillKeys(const TQuery& read, const std::vector<int>& rows);

// The bill loaded for correction was changed by another counter since: nothing was saved.
struct StaleBillError : BillSaveError
{
    StaleBillError() : BillSaveError(StaleBillsMessage) {}
};

// Writes the bill, its lines, the fee-item names and remarks and a new household in one
// transaction on dbhouse, and returns the bill number it was stored under.
// corrected: the bill as it was read for correction (修改), or null for a new bill. A corrected
// bill replaces the stored bill of its number and its lines and keeps their import date, when
// the stored bill is still as it was read; otherwise StaleBillError and nothing is written.
// A new bill's number was only drawn; when another writer has stored a bill under it meanwhile,
// `taken` decides: the next free number of `today`, or a refusal. Never replaces that other bill.
// Throws BillSaveError; the database is then exactly as it was.
QString SaveBill(const BillValues& bill, const TBillAsRead* corrected, TakenNumber taken = TakenNumber::DrawNext,
                 const QDate& today = QDate::currentDate());

} // namespace lanhe
