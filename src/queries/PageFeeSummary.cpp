#include "queries/PageFeeSummary.h"
#include "ui_PageFeeSummary.h"

TPageFeeSummary::TPageFeeSummary(QWidget* parent) : QWidget(parent), ui(new Ui::TPageFeeSummary) { ui->setupUi(this); }

TPageFeeSummary::~TPageFeeSummary() = default;
