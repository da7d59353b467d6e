/*
 * On each entry the page reopens dbhouse->qhz over all households, ordered by xh and ssqy. It then
 * refreshes the operator list and reloads the print layout from the settings.
 */
#include "billing/PageBaseData.h"
#include "ui_PageBaseData.h"

#include "billing/PrintLayoutGroup.h"
#include "data/dbware.h"

TPageBaseData::TPageBaseData(QWidget* parent)
    : QWidget(parent), ui(new Ui::TPageBaseData), m_printLayout(new TPrintLayoutGroup(this))
{
    ui->setupUi(this);
    // The layout group, owned by the page, is handed to the operators widget once.
    ui->operators->AddPrintLayoutGroup(m_printLayout);
}

TPageBaseData::~TPageBaseData() = default;

void TPageBaseData::AttachData() { ui->operators->AttachData(); }

void TPageBaseData::Entered()
{
    TQuery& q = dbhouse->qhz;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb order by xh,ssqy "));
    q.Open();
    ui->operators->ShowOperators();
    m_printLayout->LoadFromSettings();
}
