#include "billing/PageBillEntry.h"
#include "ui_PageBillEntry.h"

TPageBillEntry::TPageBillEntry(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillEntry) { ui->setupUi(this); }

TPageBillEntry::~TPageBillEntry() = default;

QAbstractButton* TPageBillEntry::BitBtn5() const { return ui->BitBtn5; }
QAbstractButton* TPageBillEntry::BitBtn59() const { return ui->BitBtn59; }
