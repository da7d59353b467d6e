/*
 * Deletes the bills in x_dfdjb and their lines in x_djmxb, either for a whole year (rbb1) or for
 * one month of a year (rbb2). The year and month come from combo boxes as text and are turned into
 * integers. Both deletes share one transaction on the global qup query, so they are committed
 * together.
 */
#include "admin/ClearYearDialog.h"
#include "ui_ClearYearDialog.h"

#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "data/dbware.h"

#include <QDate>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace {

// Throws std::invalid_argument for text that is not a whole number, e.g. "20a4"; the exception
// leaves BitBtn1Click before any delete runs.
int ToInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

// Bills and their lines go together or not at all: both deletes run in one transaction.
void DeleteBillsAndLines(std::initializer_list<const char*> statements, int nf, std::optional<int> yf)
{
    // The deletes borrow the shared qup query, so it is closed and given new SQL before each
    // statement.
    TQuery& qup = dbhouse->qup;
    TTransaction transaction;
    for (const char* sql : statements) {
        qup.Close();
        qup.SetSql(QString::fromLatin1(sql));
        qup.ParamByName(QStringLiteral("nf"), nf);
        // The year-only statements have no :yf parameter, so yf is bound only when a month was
        // given.
        if (yf)
            qup.ParamByName(QStringLiteral("yf"), *yf);
        qup.ExecSQL();
    }
    // Commit is reached only after both ExecSQL calls have returned.
    transaction.Commit();
}

} // namespace

TFormqcsj::TFormqcsj(QWidget* parent) : QDialog(parent), ui(new Ui::TFormqcsj)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Offers the 39 years from 2012 to 2050.
    for (int year = 2012; year <= 2050; ++year)
        ui->ComboBox1->addItem(QString::number(year));
    for (int month = 1; month <= 12; ++month)
        ui->ComboBox2->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    // No year or month is preselected, so the emptiness checks in BitBtn1Click make the operator
    // choose one.
    ui->ComboBox1->setCurrentIndex(-1);
    ui->ComboBox2->setCurrentIndex(-1);
    lanhe::ConnectGuarded(ui->rbb1, &QRadioButton::clicked, this, [this] { rbb1Click(); });
    lanhe::ConnectGuarded(ui->rbb2, &QRadioButton::clicked, this, [this] { rbb2Click(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TFormqcsj::~TFormqcsj() = default;

void TFormqcsj::rbb1Click()
{
    ui->ComboBox1->setEnabled(true);
    ui->ComboBox2->setEnabled(false);
    // The month is cleared when switching to whole-year mode, so no stale month stays on show.
    ui->ComboBox2->setCurrentIndex(-1);
    ui->ComboBox2->setEditText(QString());
}

void TFormqcsj::rbb2Click()
{
    ui->ComboBox1->setEnabled(true);
    ui->ComboBox2->setEnabled(true);
    // Proposes the current month, e.g. "03" in March, which is the same text as the matching list
    // item.
    ui->ComboBox2->setEditText(QDate::currentDate().toString(QStringLiteral("MM")));
}

void TFormqcsj::BitBtn1Click()
{
    const QString year = ui->ComboBox1->currentText();
    if (year.isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("年度不能为空！"));
        return;
    }
    // Any state other than rbb1 being checked takes the month branch.
    if (ui->rbb1->isChecked()) {
        // ToInteger(year) runs before the deletes, so a year that is not a number never reaches
        // the database.
        DeleteBillsAndLines({"delete from x_dfdjb where nf= :nf ", "delete from x_djmxb where nf= :nf "},
                            ToInteger(year), std::nullopt);
        lanhe::Dialogs().ShowMessage(QStringLiteral("数据清空成功！"));
    } else {
        // A month such as "03" becomes 3 through ToInteger before it is bound as :yf.
        const QString month = ui->ComboBox2->currentText();
        if (month.isEmpty()) {
            lanhe::Dialogs().ShowMessage(QStringLiteral("月份不能为空！"));
            return;
        }
        DeleteBillsAndLines({"delete from x_dfdjb where nf= :nf  and yf= :yf ",
                             "delete from x_djmxb where nf= :nf  and yf= :yf "},
                            ToInteger(year), ToInteger(month));
        lanhe::Dialogs().ShowMessage(QStringLiteral("数据清除成功！"));
    }
    // The dialog closes as accepted only after the success message has been shown.
    accept();
}

void TFormqcsj::BitBtn2Click() { reject(); }
