#include "app/PageBaseData.h"
#include "ui_PageBaseData.h"

#include "basedata/HouseholdGroup.h"
#include "admin/PrintLayoutGroup.h"

TPageBaseData::TPageBaseData(QWidget* parent)
    : QWidget(parent), ui(new Ui::TPageBaseData), m_printLayout(new TPrintLayoutGroup(this))
{
    ui->setupUi(this);
    ui->operators->AddPrintLayoutGroup(m_printLayout);
}

TPageBaseData::~TPageBaseData() = default;

void TPageBaseData::AttachData()
{
    ui->households->AttachData();
    ui->operators->AttachData();
}

void TPageBaseData::SetAreaList(const QStringList& areas) { ui->households->SetAreaList(areas); }

void TPageBaseData::Entered()
{
    ui->households->Entered();
    ui->operators->ShowOperators();
    m_printLayout->LoadFromSettings();
}
