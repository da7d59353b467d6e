#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include "common/Rights.h"
#include "app/LoginDialog.h"
#include "admin/ClearYearDialog.h"
#include "admin/BackupDialog.h"
#include "admin/SupportDialog.h"
#include "app/ExitCopy.h"
#include "basedata/AreaGroup.h"
#include "basedata/WordLists.h"
#include "common/StringUtil.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "common/widgets/ScreenFit.h"
#include "import/ImportDialog.h"
#include "data/dbware.h"
#include "printing/PrintDatasets.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QSignalBlocker>

TFormmain* Formmain = nullptr;

namespace {
// Result grids on which a wheel notch moves the current row by one instead of scrolling.
const char* const WheelStepGrids[] = {"dbgrid1", "dbgrid7", "dbgrid3", "DBGrid8", "DBGrid2"};
} // namespace

TFormmain::TFormmain(QWidget* parent) : QMainWindow(parent), ui(new Ui::TFormmain)
{
    ui->setupUi(this);
    // A page needing more room than a small screen gives scrolls; dialogs open inside the screen.
    for (int index = 0; index < ui->pg1->count(); ++index)
        lanhe::ScrollContents(ui->pg1->widget(index));
    new lanhe::TDialogScreenFit(this);
    resize(1200, 760);
    Timer2.setInterval(500);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TFormmain::Timer2Timer);
    connect(ui->pg1, &QTabWidget::currentChanged, this, [this] { lanhe::RunGuarded([this] { pg1Change(); }); });

    for (const char* name : WheelStepGrids)
        if (auto* grid = findChild<TResultGrid*>(QLatin1String(name)))
            grid->SetWheelStepsRows(true);

    lanhe::ConnectGuarded(ui->TabSheet1->BitBtn5(), &QAbstractButton::clicked, this, [this] { BitBtn5Click(); });
    lanhe::ConnectGuarded(ui->TabSheet2->BitBtn9(), &QAbstractButton::clicked, this, [this] { BitBtn9Click(); });
    lanhe::ConnectGuarded(ui->TabSheet6->BitBtn35(), &QAbstractButton::clicked, this, [this] { BitBtn35Click(); });
    lanhe::ConnectGuarded(ui->TabSheet4->BitBtn13(), &QAbstractButton::clicked, this, [this] { BitBtn13Click(); });
    lanhe::ConnectGuarded(ui->TabSheet4->SpeedButton36(), &QAbstractButton::clicked, this, [this] { SpeedButton36Click(); });
    lanhe::ConnectGuarded(ui->TabSheet4->SpeedButton1(), &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
    // The query pages' area filters start over at "所有" on these too (refilled after an add,
    // only reset after a delete) once those pages have them.
    lanhe::ConnectGuarded(ui->TabSheet8->Areas(), &TAreaGroup::areaAdded, this, [this] { RefreshAreaLists(); });
    lanhe::ConnectGuarded(ui->TabSheet8->Areas(), &TAreaGroup::areaDeleted, this, [this] { RefreshAreaLists(); });
    lanhe::ConnectGuarded(ui->TabSheet1->BitBtn59(), &QAbstractButton::clicked, this, [this] { BitBtn59Click(); });
    rmkdst.PreviewPrintHook = [this] { return PreviewPrintHook(); };
    ui->TabSheet1->SetReport(&rmkdst);
    ui->TabSheet8->SetReport(&rmkdst);
}

TFormmain::~TFormmain() = default;

void TFormmain::AttachData()
{
    m_printDatasets = std::make_unique<lanhe::printing::TPrintTableDatasets>(*dbhouse);
    rmkdst.SetDatasets(m_printDatasets->Map());
    ui->TabSheet3->AttachData();
    ui->TabSheet6->AttachData();
    ui->TabSheet5->AttachData();
    ui->TabSheet7->AttachData();
    ui->TabSheet8->AttachData();
    ui->TabSheet4->AttachData();
}

bool TFormmain::PreviewPrintHook()
{
    if (BatchPrintFlag)
        return true;
    if (!ui->TabSheet1->BitBtn23Click())
        return false;
    ui->TabSheet1->ShowNextBillNumber();
    return true;
}

void TFormmain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    lanhe::FitOnScreen(this, nullptr);
    lanhe::RunGuarded([this] { FormShow(); });
}

void TFormmain::FormShow()
{
    AttachData();
    lanhe::ExecModal(*Formdl);
    if (!dbhouse->OpenDatabaseConnection()) {
        // The login has already told the operator when the database would not open.
        if (!lanhe::TerminationRequested())
            lanhe::Dialogs().ShowMessage(QStringLiteral("data error"));
        lanhe::TerminateApplication();
        return;
    }
    ShowPage(ui->TabSheet1);
    ui->TabSheet1->LoadStaffLists();
    // Here the bill-line page fills its charge list.
    ui->TabSheet1->BitBtn4Click();
    // Here the query pages clear their household filter and set their year and month.
    GlobalSettings->str_2d = QStringLiteral("N");
    GlobalSettings->strdyf = QStringLiteral("N");
    // Here the query pages set their date ranges and fill their area filters, and every page
    // with a year list fills it.
    RefreshAreaLists();
    const QDate today = QDate::currentDate();
    ui->TabSheet1->FillYearList(today);
    Memo2.Fill(CurrentOperatorRights);
    GlobalSettings->s_next = QStringLiteral("否");
    if (GlobalSettings->strautopath.isEmpty())
        GlobalSettings->strautopath = lanhe::ProgramFolder() + QStringLiteral("backup");
    GlobalSettings->SaveToIni();
    // After the reset, so the bill starts without fee-item names, remarks or amounts.
    ui->TabSheet1->LoadFeeItemLists();
    ui->TabSheet1->LoadRemarkLists();
    ui->TabSheet1->ClearItemAmounts();
    ui->TabSheet1->SetPeriod(today);
    Timer2.start();
}

void TFormmain::RefreshAreaLists()
{
    const QStringList areas = lanhe::AreaNames();
    ui->TabSheet3->SetAreaList(areas);
    ui->TabSheet1->SetAreaList(areas);
}

void TFormmain::Timer2Timer()
{
    Timer2.stop();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormmain::ShowPage(QWidget* page)
{
    const QSignalBlocker quiet(ui->pg1);
    ui->pg1->setCurrentWidget(page);
}

void TFormmain::pg1Change()
{
    QWidget* page = ui->pg1->currentWidget();
    // Entering 单据查询 runs its query: it is called from here when its page has it.
    if (page == ui->TabSheet8)
        ui->TabSheet8->Entered();
    else if (page == ui->TabSheet1)
        ui->TabSheet1->ApplyCollectorRule();
    else if (page == ui->TabSheet3)
        ui->TabSheet3->Entered();
    else if (page == ui->TabSheet6)
        ui->TabSheet6->Entered();
    else if (page == ui->TabSheet4)
        ui->TabSheet4->Entered();
}

void TFormmain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TFormmain::FormClose()
{
    for (auto* grid : findChildren<TResultGrid*>())
        grid->SetFooterVisible(false);
    lanhe::MakeExitCopy(GlobalSettings->strautopath, m_clock());
}

void TFormmain::BitBtn5Click() { close(); }
void TFormmain::BitBtn9Click() { close(); }
void TFormmain::BitBtn35Click() { close(); }

void TFormmain::BitBtn13Click()
{
    TFormqcsj dialog(this);
    lanhe::ExecModal(dialog);
}

void TFormmain::BitBtn59Click()
{
    TFormdrsdjl dialog(this);
    lanhe::ExecModal(dialog);
}

void TFormmain::SpeedButton36Click()
{
    TFormxtbf dialog(this);
    lanhe::ExecModal(dialog);
}

void TFormmain::SpeedButton1Click()
{
    TFormzxbz dialog(this);
    lanhe::ExecModal(dialog);
}
