#include "basedata/PageAreas.h"
#include "ui_PageAreas.h"

#include "basedata/AreaGroup.h"

TPageAreas::TPageAreas(QWidget* parent) : QWidget(parent), ui(new Ui::TPageAreas) { ui->setupUi(this); }

TPageAreas::~TPageAreas() = default;

void TPageAreas::AttachData() { ui->areas->AttachData(); }

void TPageAreas::Entered() { ui->areas->Entered(); }

TAreaGroup* TPageAreas::Areas() const { return ui->areas; }
