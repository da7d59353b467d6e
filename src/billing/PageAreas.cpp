/*
 * Each Entered call closes and reopens dbhouse->qjzqy over every estate area in x_ssqyb, ordered
 * by area name.
 */
#include "billing/PageAreas.h"
#include "ui_PageAreas.h"

#include "data/dbware.h"

TPageAreas::TPageAreas(QWidget* parent) : QWidget(parent), ui(new Ui::TPageAreas) { ui->setupUi(this); }

TPageAreas::~TPageAreas() = default;

void TPageAreas::Entered()
{
    TQuery& q = dbhouse->qjzqy;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_ssqyb order by ssqy "));
    q.Open();
}
