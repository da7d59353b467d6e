/*
 * A page widget whose two buttons print and design the meter-reading sheet, while data attachment
 * and page entry are passed on to its area group. SetReport must be called before either button is
 * used, since both dereference m_report.
 */
#include "basedata/PageAreas.h"
#include "ui_PageAreas.h"

#include "basedata/AreaGroup.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "printing/MeterSheet.h"
#include "printing/PrintPreview.h"
#include "report/TemplatePrint.h"

#include <QScopeGuard>

TPageAreas::TPageAreas(QWidget* parent) : QWidget(parent), ui(new Ui::TPageAreas)
{
    ui->setupUi(this);
    lanhe::ConnectGuarded(ui->BitBtn56, &QAbstractButton::clicked, this, [this] { BitBtn56Click(); });
    lanhe::ConnectGuarded(ui->BitBtn57, &QAbstractButton::clicked, this, [this] { BitBtn57Click(); });
}

TPageAreas::~TPageAreas() = default;

void TPageAreas::AttachData() { ui->areas->AttachData(); }

void TPageAreas::Entered() { ui->areas->Entered(); }

TAreaGroup* TPageAreas::Areas() const { return ui->areas; }

void TPageAreas::BitBtn56Click()
{
    using namespace lanhe::printing;
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("您确定要打印抄表单吗？")))
        return;
    // However the method is left, including by an exception from filling or previewing, the bar
    // goes back to 0.
    const auto barBack = qScopeGuard([this] { ui->pg2->setValue(0); });
    ui->pg2->setValue(0);
    // The bar moves while the rows are written, before the event loop runs again.
    FillMeterSheet([this](int done, int total) {
        ui->pg2->setMaximum(total);
        ui->pg2->setValue(done);
        // repaint draws the bar at once instead of waiting for a paint event.
        ui->pg2->repaint();
    });
    ui->pg2->setValue(0);
    ShowPrintPreview(*m_report, TPrintTable::MeterSheet, MeterSheetTemplateFile, window());
}

void TPageAreas::BitBtn57Click() { lanhe::report::DesignTemplate(*m_report, lanhe::printing::MeterSheetTemplateFile, window()); }
