#include "admin/OptionsGroup.h"
#include "ui_OptionsGroup.h"

#include "common/Dialogs.h"
#include "common/Rights.h"
#include "common/widgets/Guarded.h"
#include "settings/Global.h"

namespace {

const QString Yes = QStringLiteral("是");

} // namespace

TOptionsGroup::TOptionsGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TOptionsGroup)
{
    ui->setupUi(this);
    lanhe::ConnectGuarded(ui->BitBtn50, &QPushButton::clicked, this, [this] { BitBtn50Click(); });
    // A choice made by the operator; showing the stored value selects without writing.
    lanhe::ConnectGuarded(ui->cbxsd, &QComboBox::activated, this, [this] { cbxsdChange(); });
    lanhe::ConnectGuarded(ui->BitBtn46, &QPushButton::clicked, this, [this] { BitBtn46Click(); });
    // Every change of the tick, also when the stored value is shown.
    lanhe::ConnectGuarded(ui->cbss, &QCheckBox::toggled, this, [this] { cbssClick(); });
}

TOptionsGroup::~TOptionsGroup() = default;

void TOptionsGroup::LoadOptions()
{
    ui->cbczy->setChecked(GlobalSettings->s_qyczy == Yes);
    ui->cbxsd->setCurrentIndex(ui->cbxsd->findText(GlobalSettings->s_xsd, Qt::MatchExactly));
    ui->Edit63->setText(GlobalSettings->ss_gsmc);
    ui->cbss->setChecked(GlobalSettings->ss_qmkss == Yes);
}

void TOptionsGroup::BitBtn50Click()
{
    if (!lanhe::AdminCheck())
        return;
    // "否 " with its trailing blank is what the collector lock has always stored for "free".
    GlobalSettings->s_qyczy = ui->cbczy->isChecked() ? Yes : QStringLiteral("否 ");
    GlobalSettings->SaveToIni();
    lanhe::Dialogs().ShowMessage(QStringLiteral("保存成功！"));
}

void TOptionsGroup::cbxsdChange()
{
    const QString text = ui->cbxsd->currentText();
    GlobalSettings->s_xsd = text.isEmpty() ? QStringLiteral("2") : text;
    GlobalSettings->SaveToIni();
}

void TOptionsGroup::BitBtn46Click()
{
    GlobalSettings->ss_gsmc = ui->Edit63->text();
    GlobalSettings->SaveToIni();
    lanhe::Dialogs().ShowMessage(QStringLiteral("保存成功！"));
}

void TOptionsGroup::cbssClick()
{
    GlobalSettings->ss_qmkss = ui->cbss->isChecked() ? Yes : QStringLiteral("否");
    GlobalSettings->SaveToIni();
}
