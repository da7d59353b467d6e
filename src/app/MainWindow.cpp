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
#include "common/widgets/ComboLists.h"
#include "common/widgets/ResultGrid.h"
#include "common/widgets/ScreenFit.h"
#include "import/ImportDialog.h"
#include "data/dbware.h"
#include "printing/PrintDatasets.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QCloseEvent>
#include <QSignalBlocker>

TFormmain* Formmain = nullptr;

namespace {
// Result grids on which a wheel notch moves the current row by one instead of scrolling.
const char* const WheelStepGrids[] = {"dbgrid1", "dbgrid7", "dbgrid3", "DBGrid8", "DBGrid2"};

// The other query pages' fields are reached by name: a page without the field is passed over.
template <class Control>
Control* Named(const QObject& window, const char* name)
{
    return window.findChild<Control*>(QLatin1String(name));
}

// Area filters of the bill-line, household summary and reconciliation pages.
const char* const OtherAreaFilters[] = {"ComboBox29", "ComboBox30", "ComboBox31"};

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The charge list of the bill-line query: the three meter charges, then the other fee-item names.
QStringList ChargeNames()
{
    QStringList names = {QStringLiteral("所有"), QStringLiteral("水费"), QStringLiteral("照明电费"),
                         QStringLiteral("动力电费")};
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_kxnrb order by kxnr "));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.AsString(QStringLiteral("kxnr"));
        if (!names.mid(1).contains(name))
            names.append(name);
    }
    q.Close();
    return names;
}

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
    lanhe::ConnectGuarded(ui->TabSheet8->Areas(), &TAreaGroup::areaAdded, this, [this] { RefreshAreaLists(); });
    lanhe::ConnectGuarded(ui->TabSheet8->Areas(), &TAreaGroup::areaDeleted, this, [this] {
        RefreshAreaFields();
        ResetAreaFilters();
    });
    ui->TabSheet2->SetCorrection([this](const TQuery& bill) {
        ShowPage(ui->TabSheet1);
        ui->TabSheet1->LoadStoredBill(bill);
    });
    lanhe::ConnectGuarded(ui->TabSheet1->BitBtn59(), &QAbstractButton::clicked, this, [this] { BitBtn59Click(); });
    rmkdst.PreviewPrintHook = [this] { return PreviewPrintHook(); };
    ui->TabSheet1->SetReport(&rmkdst);
    ui->TabSheet8->SetReport(&rmkdst);
    ui->TabSheet2->SetReport(&rmkdst);
}

TFormmain::~TFormmain() = default;

void TFormmain::AttachData()
{
    m_printDatasets = std::make_unique<lanhe::printing::TPrintTableDatasets>(*dbhouse);
    rmkdst.SetDatasets(m_printDatasets->Map());
    ui->TabSheet2->AttachData();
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
    if (auto* charges = Named<QComboBox>(*this, "ComboBox22")) {
        lanhe::RefillComboBox(*charges, ChargeNames());
        charges->setEditText(QStringLiteral("所有"));
    }
    ui->TabSheet1->BitBtn4Click();
    const QDate today = QDate::currentDate();
    ui->TabSheet2->ClearHouseholdFilter();
    ui->TabSheet2->SetYearAndMonth(today);
    if (auto* year = Named<QComboBox>(*this, "ComboBox11"))
        year->setEditText(QString::number(today.year()));
    if (auto* month = Named<QComboBox>(*this, "ComboBox12"))
        month->setEditText(QString());
    GlobalSettings->str_2d = QStringLiteral("N");
    GlobalSettings->strdyf = QStringLiteral("N");
    ui->TabSheet2->SetDateRange(today);
    for (const auto& [from, to] : {std::pair{"Edit51", "Edit52"}, std::pair{"Edit56", "Edit57"}}) {
        if (auto* edit = Named<QLineEdit>(*this, from))
            edit->setText(DateText(today.addDays(-720)));
        if (auto* edit = Named<QLineEdit>(*this, to))
            edit->setText(DateText(today));
    }
    RefreshAreaLists();
    ui->TabSheet1->FillYearList(today);
    ui->TabSheet2->FillYearList(today);
    for (const char* name : {"ComboBox20", "ComboBox11"}) {
        if (auto* years = Named<QComboBox>(*this, name)) {
            years->clear();
            for (int year = 2020; year <= 2100; ++year)
                years->addItem(QString::number(year));
            years->setEditText(QString::number(today.year()));
        }
    }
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
    const QStringList areas = RefreshAreaFields();
    ui->TabSheet2->SetAreaFilterList(areas);
    for (const char* name : OtherAreaFilters)
        if (auto* filter = Named<QComboBox>(*this, name))
            lanhe::RefillFilterComboBox(*filter, areas);
}

QStringList TFormmain::RefreshAreaFields()
{
    const QStringList areas = lanhe::AreaNames();
    ui->TabSheet3->SetAreaList(areas);
    ui->TabSheet1->SetAreaList(areas);
    return areas;
}

void TFormmain::ResetAreaFilters()
{
    ui->TabSheet2->ResetAreaFilter();
    for (const char* name : OtherAreaFilters)
        if (auto* filter = Named<QComboBox>(*this, name))
            filter->setEditText(QStringLiteral("所有"));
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
    else if (page == ui->TabSheet2)
        ui->TabSheet2->Entered();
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
