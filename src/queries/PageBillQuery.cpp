#include "queries/PageBillQuery.h"
#include "ui_PageBillQuery.h"

TPageBillQuery::TPageBillQuery(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillQuery) { ui->setupUi(this); }

TPageBillQuery::~TPageBillQuery() = default;

QAbstractButton* TPageBillQuery::BitBtn9() const { return ui->BitBtn9; }
