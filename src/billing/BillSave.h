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

// Writes the bill, its lines, the fee-item names and remarks and a new household in one
// transaction on dbhouse, and returns the bill number it was stored under.
// replaceStored: the bill was loaded from the database for correction, so the stored bill of
// that number and its lines are replaced and keep their import date. Otherwise the number was
// only drawn for a new bill; when another writer has stored a bill under it meanwhile, `taken`
// decides: the next free number of `today`, or a refusal. Never replaces that other bill.
// Throws BillSaveError; the database is then exactly as it was.
QString SaveBill(const BillValues& bill, bool replaceStored, TakenNumber taken = TakenNumber::DrawNext,
                 const QDate& today = QDate::currentDate());

} // namespace lanhe
