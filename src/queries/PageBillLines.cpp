#include "queries/PageBillLines.h"
#include "ui_PageBillLines.h"

TPageBillLines::TPageBillLines(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillLines) { ui->setupUi(this); }

TPageBillLines::~TPageBillLines() = default;

QAbstractButton* TPageBillLines::BitBtn35() const { return ui->BitBtn35; }
