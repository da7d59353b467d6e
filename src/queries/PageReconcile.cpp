#include "queries/PageReconcile.h"
#include "ui_PageReconcile.h"

TPageReconcile::TPageReconcile(QWidget* parent) : QWidget(parent), ui(new Ui::TPageReconcile) { ui->setupUi(this); }

TPageReconcile::~TPageReconcile() = default;
