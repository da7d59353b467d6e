#include "billing/PageHelp.h"
#include "ui_PageHelp.h"

#include "admin/Rights.h"
#include "billing/WordListsGroup.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "settings/Global.h"

namespace {

const QString Yes = QStringLiteral("是");

} // namespace

TPageHelp::TPageHelp(QWidget* parent) : QWidget(parent), ui(new Ui::TPageHelp)
{
    ui->setupUi(this);
    lanhe::ConnectGuarded(ui->BitBtn50, &QPushButton::clicked, this, [this] { BitBtn50Click(); });
    // A choice made by the operator; showing the stored value selects without writing.
    lanhe::ConnectGuarded(ui->cbxsd, &QComboBox::activated, this, [this] { cbxsdChange(); });
    lanhe::ConnectGuarded(ui->BitBtn46, &QPushButton::clicked, this, [this] { BitBtn46Click(); });
    // Every change of the tick, also when the stored value is shown.
    lanhe::ConnectGuarded(ui->cbss, &QCheckBox::toggled, this, [this] { cbssClick(); });
}

TPageHelp::~TPageHelp() = default;

QAbstractButton* TPageHelp::SpeedButton36() const { return ui->SpeedButton36; }
QAbstractButton* TPageHelp::BitBtn13() const { return ui->BitBtn13; }
QAbstractButton* TPageHelp::SpeedButton1() const { return ui->SpeedButton1; }

void TPageHelp::AttachData() { ui->wordLists->AttachData(); }

void TPageHelp::Entered()
{
    ui->wordLists->Entered();
    LoadOptions();
}

void TPageHelp::LoadOptions()
{
    ui->cbczy->setChecked(GlobalSettings->s_qyczy == Yes);
    ui->cbxsd->setCurrentIndex(ui->cbxsd->findText(GlobalSettings->s_xsd, Qt::MatchExactly));
    ui->Edit63->setText(GlobalSettings->ss_gsmc);
    ui->cbss->setChecked(GlobalSettings->ss_qmkss == Yes);
}

void TPageHelp::BitBtn50Click()
{
    if (!lanhe::AdminCheck())
        return;
    // "否 " with its trailing blank is what the collector lock has always stored for "free".
    GlobalSettings->s_qyczy = ui->cbczy->isChecked() ? Yes : QStringLiteral("否 ");
    GlobalSettings->SaveToIni();
    lanhe::Dialogs().ShowMessage(QStringLiteral("保存成功！"));
}

void TPageHelp::cbxsdChange()
{
    const QString text = ui->cbxsd->currentText();
    GlobalSettings->s_xsd = text.isEmpty() ? QStringLiteral("2") : text;
    GlobalSettings->SaveToIni();
}

void TPageHelp::BitBtn46Click()
{
    GlobalSettings->ss_gsmc = ui->Edit63->text();
    GlobalSettings->SaveToIni();
    lanhe::Dialogs().ShowMessage(QStringLiteral("保存成功！"));
}

void TPageHelp::cbssClick()
{
    GlobalSettings->ss_qmkss = ui->cbss->isChecked() ? Yes : QStringLiteral("否");
    GlobalSettings->SaveToIni();
}
