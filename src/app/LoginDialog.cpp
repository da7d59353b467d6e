/*
 * The login dialog centres itself when the program shows it, then opens the database and lists the
 * operator codes of zgxxb, with the last code that logged in as its text. 确定, or Enter in the
 * password, checks code and password. On a match it stores the code and name in the INI file, sets
 * the current operator and rights, and accepts. 退出, like a database that will not open, asks the
 * program to end and rejects.
 */
#include "app/LoginDialog.h"
#include "ui_LoginDialog.h"

#include "admin/Operators.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "settings/SystemConfig.h"

#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>

TFormdl* Formdl = nullptr;

TFormdl::TFormdl(QWidget* parent) : QDialog(parent), ui(new Ui::TFormdl)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->ComboBox1->setCompleter(nullptr);
    ui->Label3->setText(QStringLiteral("提示：所有用户默认密码为“%1”").arg(lanhe::DefaultOperatorPassword()));
    // Enter in the code moves to the password; Enter in the password logs in.
    connect(ui->ComboBox1->lineEdit(), &QLineEdit::returnPressed, ui->Edit1, qOverload<>(&QWidget::setFocus));
    lanhe::ConnectGuarded(ui->Edit1, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TFormdl::~TFormdl() = default;

void TFormdl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimised; only a show
    // by the program centres the dialog and loads the list again.
    if (event->spontaneous())
        return;
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    lanhe::RunGuarded([this] { FormShow(); });
}

void TFormdl::FormShow()
{
    if (!dbhouse->OpenDatabaseConnection()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("data error"));
        lanhe::TerminateApplication();
        // done() is the only way out, because the overridden reject() does nothing.
        done(QDialog::Rejected);
        return;
    }
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select * from zgxxb order by iid "));
    q.Open();
    ui->ComboBox1->clear();
    for (q.First(); !q.Eof(); q.Next())
        ui->ComboBox1->addItem(q.AsString(QStringLiteral("py")));
    q.Close();
    ui->ComboBox1->setEditText(GlobalSettings->strjczy);
}

void TFormdl::BitBtn1Click()
{
    const QString code = ui->ComboBox1->currentText();
    if (code.isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("用户编号不能为空"));
        ui->ComboBox1->setFocus();
        return;
    }
    // Cleared first, so a failed attempt leaves no operator logged in from an earlier attempt.
    CurrentOperatorCode.clear();
    TQuery& q = dbhouse->qcx;
    // On a match q stays open on the operator's row, which is read below for name, code and
    // rights.
    if (!lanhe::FindOperatorForLogin(q, code, ui->Edit1->text())) {
        q.Close();
        lanhe::Dialogs().ShowMessage(QStringLiteral("用户编号或密码不对！"));
        return;
    }
    GlobalSettings->strjczy = code;
    GlobalSettings->s_jxm = q.AsString(QStringLiteral("zgxm"));
    // A settings file that cannot be written stops the login before anyone counts as logged in.
    GlobalSettings->SaveToIni();
    CurrentOperatorCode = q.AsString(QStringLiteral("py"));
    CurrentOperatorRights = q.AsString(QStringLiteral("qxmc"));
    done(QDialog::Accepted);
}

void TFormdl::BitBtn2Click()
{
    lanhe::TerminateApplication();
    done(QDialog::Rejected);
}
