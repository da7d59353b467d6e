/*
 * The main window holds the tab widget pg1, whose eight pages are built on first use and each take
 * the place of the widget the form puts there. The first show runs the login before layout. After
 * a successful login every page is built, given the data and filled with lists and today's dates,
 * and Timer2 then maximises the window. A tab change builds its page if needed and calls that
 * page's entry handler. Closing hides the grid footers and writes the exit copy of the database
 * into strautopath.
 */
#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include "common/Rights.h"
#include "app/AfterFirstPaint.h"
#include "app/LoginDialog.h"
#include "app/PageBaseData.h"
#include "app/PageHelp.h"
#include "admin/ClearYearDialog.h"
#include "admin/BackupDialog.h"
#include "admin/SupportDialog.h"
#include "app/ExitCopy.h"
#include "basedata/AreaGroup.h"
#include "basedata/PageAreas.h"
#include "billing/PageBillEntry.h"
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
#include "queries/PageBillLines.h"
#include "queries/PageBillQuery.h"
#include "queries/PageFeeSummary.h"
#include "queries/PageReconcile.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QCloseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <tuple>

TFormmain* Formmain = nullptr;

namespace {
// Result grids on which a wheel notch moves the current row by one instead of scrolling.
const char* const WheelStepGrids[] = {"dbgrid1", "dbgrid7", "dbgrid3", "DBGrid8", "DBGrid2"};

// The other query pages' fields are reached by name: a page without the field is passed over.
template <class Control>
Control* Named(const QObject& window, const char* name)
{
    // Returns null when no child has that name, and each caller checks for that.
    return window.findChild<Control*>(QLatin1String(name));
}

// Places of the pages in pg1.
enum PageIndex { Entry, Query, Lines, Summary, Reconcile, Areas, BaseData, Help, PageCount };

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
        // mid(1) leaves out 所有, so a fee item named like a meter charge or an earlier item is
        // skipped, but one named 所有 is still added.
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
    // The enum values index pg1 and m_pages, so they must match the form's tab count; this is
    // checked in debug builds.
    Q_ASSERT(ui->pg1->count() == PageCount);
    new lanhe::TDialogScreenFit(this);
    resize(1200, 760);
    // Single shot of 500 ms, started at the end of FormShow; its timeout maximises the window.
    Timer2.setInterval(500);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TFormmain::Timer2Timer);
    // Each tab change builds the page if needed before pg1Change calls its entry handler.
    connect(ui->pg1, &QTabWidget::currentChanged, this, [this](int index) {
        lanhe::RunGuarded([this, index] {
            Page(index);
            pg1Change();
        });
    });
    rmkdst.PreviewPrintHook = [this] { return PreviewPrintHook(); };
}

TFormmain::~TFormmain() = default;

TPageBillEntry& TFormmain::TabSheet1() { return static_cast<TPageBillEntry&>(Page(Entry)); }
TPageBillQuery& TFormmain::TabSheet2() { return static_cast<TPageBillQuery&>(Page(Query)); }
TPageBillLines& TFormmain::TabSheet6() { return static_cast<TPageBillLines&>(Page(Lines)); }
TPageFeeSummary& TFormmain::TabSheet5() { return static_cast<TPageFeeSummary&>(Page(Summary)); }
TPageReconcile& TFormmain::TabSheet7() { return static_cast<TPageReconcile&>(Page(Reconcile)); }
TPageAreas& TFormmain::TabSheet8() { return static_cast<TPageAreas&>(Page(Areas)); }
TPageBaseData& TFormmain::TabSheet3() { return static_cast<TPageBaseData&>(Page(BaseData)); }
TPageHelp& TFormmain::TabSheet4() { return static_cast<TPageHelp&>(Page(Help)); }

QWidget& TFormmain::Page(int index)
{
    // A page already built is returned as it is; otherwise it is created once and stored.
    if (QWidget* built = m_pages.at(size_t(index)))
        return *built;
    QWidget* page = CreatePage(index);
    m_pages[size_t(index)] = page;
    // The page takes the place, name and caption of its stand-in; nothing is shown meanwhile.
    QWidget* standIn = ui->pg1->widget(index);
    page->setObjectName(standIn->objectName());
    // With pg1's signals blocked, removing and inserting the tab does not fire currentChanged,
    // which would call Page again for this index before the page is stored in pg1. removeTab can
    // move the current tab, so it is set back by hand.
    const QSignalBlocker quiet(ui->pg1);
    const int current = ui->pg1->currentIndex();
    const QString caption = ui->pg1->tabText(index);
    ui->pg1->removeTab(index);
    ui->pg1->insertTab(index, page, caption);
    ui->pg1->setCurrentIndex(current);
    // removeTab does not delete the widget it removes, so the form's widget is deleted here.
    delete standIn;
    // A page needing more room than a small screen gives scrolls.
    lanhe::ScrollContents(page);
    // Only grids with these names step rows on the wheel; the others keep scrolling.
    for (const char* name : WheelStepGrids)
        if (auto* grid = page->findChild<TResultGrid*>(QLatin1String(name)))
            grid->SetWheelStepsRows(true);
    // A page built after AttachData() gets its data here; one built before gets it from
    // AttachData() itself.
    if (m_dataAttached)
        AttachData(index);
    return *page;
}

QWidget* TFormmain::CreatePage(int index)
{
    switch (index) {
    case Entry: {
        auto* page = new TPageBillEntry;
        lanhe::ConnectGuarded(page->BitBtn5(), &QAbstractButton::clicked, this, [this] { BitBtn5Click(); });
        lanhe::ConnectGuarded(page->BitBtn59(), &QAbstractButton::clicked, this, [this] { BitBtn59Click(); });
        page->SetReport(&rmkdst);
        return page;
    }
    case Query: {
        auto* page = new TPageBillQuery;
        lanhe::ConnectGuarded(page->BitBtn9(), &QAbstractButton::clicked, this, [this] { BitBtn9Click(); });
        // Correcting a stored bill switches to the entry page and loads that bill there.
        page->SetCorrection([this](const TQuery& bill) {
            ShowPage(&TabSheet1());
            TabSheet1().LoadStoredBill(bill);
        });
        page->SetReport(&rmkdst);
        return page;
    }
    case Lines: {
        auto* page = new TPageBillLines;
        lanhe::ConnectGuarded(page->BitBtn35(), &QAbstractButton::clicked, this, [this] { BitBtn35Click(); });
        return page;
    }
    case Summary:
        return new TPageFeeSummary;
    case Reconcile:
        return new TPageReconcile;
    case Areas: {
        auto* page = new TPageAreas;
        // Deleting an area refreshes only the entry and base-data area lists and sets the filters
        // back to 所有; the filter lists are not refilled.
        lanhe::ConnectGuarded(page->Areas(), &TAreaGroup::areaAdded, this, [this] { RefreshAreaLists(); });
        lanhe::ConnectGuarded(page->Areas(), &TAreaGroup::areaDeleted, this, [this] {
            RefreshAreaFields();
            ResetAreaFilters();
        });
        page->SetReport(&rmkdst);
        return page;
    }
    case BaseData:
        return new TPageBaseData;
    case Help: {
        auto* page = new TPageHelp;
        lanhe::ConnectGuarded(page->BitBtn13(), &QAbstractButton::clicked, this, [this] { BitBtn13Click(); });
        lanhe::ConnectGuarded(page->SpeedButton36(), &QAbstractButton::clicked, this, [this] { SpeedButton36Click(); });
        lanhe::ConnectGuarded(page->SpeedButton1(), &QAbstractButton::clicked, this, [this] { SpeedButton1Click(); });
        return page;
    }
    }
    // Only PageIndex values below PageCount are valid here.
    Q_UNREACHABLE();
    return nullptr;
}

void TFormmain::AttachData()
{
    // Builds the report's datasets from dbhouse and marks the data as attached, then gives it to
    // each page already built; pages built later get it in Page().
    m_printDatasets = std::make_unique<lanhe::printing::TPrintTableDatasets>(*dbhouse);
    rmkdst.SetDatasets(m_printDatasets->Map());
    m_dataAttached = true;
    for (int index = 0; index < PageCount; ++index)
        if (m_pages[size_t(index)])
            AttachData(index);
}

void TFormmain::AttachData(int index)
{
    // The entry page has no AttachData of its own and falls to default.
    switch (index) {
    case Query: TabSheet2().AttachData(); break;
    case BaseData: TabSheet3().AttachData(); break;
    case Lines: TabSheet6().AttachData(); break;
    case Summary: TabSheet5().AttachData(); break;
    case Reconcile: TabSheet7().AttachData(); break;
    case Areas: TabSheet8().AttachData(); break;
    case Help: TabSheet4().AttachData(); break;
    default: break;
    }
}

// With BatchPrintFlag set, printing goes on untouched. Otherwise the entry page's BitBtn23Click
// must succeed, and then the next bill number is shown before returning true.
bool TFormmain::PreviewPrintHook()
{
    if (BatchPrintFlag)
        return true;
    if (!TabSheet1().BitBtn23Click())
        return false;
    TabSheet1().ShowNextBillNumber();
    return true;
}

void TFormmain::setVisible(bool visible)
{
    // Runs on the first show only; m_shown keeps a later hide and show from logging in again.
    if (visible && !m_shown) {
        m_shown = true;
        // The login comes before the window is laid out and put on the screen: the operator sees
        // the login alone, and no time goes into a window waiting behind it.
        lanhe::RunGuarded([this] { FormShow(); });
        lanhe::FitOnScreen(this, nullptr);
    }
    QMainWindow::setVisible(visible);
}

void TFormmain::FormShow()
{
    // Data is attached before the login, so a page built while the login is open also gets it.
    AttachData();
    // The page behind the login is built once the login is on screen: the operator sees the
    // login as soon as it can be, and the page before the login is done.
    const QPointer<lanhe::TAfterFirstPaint> buildBehind =
        new lanhe::TAfterFirstPaint(*Formdl, [this] { Page(ui->pg1->currentIndex()); });
    // While the login is open its event loop runs. Once the login is painted, the current tab's
    // page is built and the helper deletes itself, which sets the QPointer to null.
    lanhe::ExecModal(*Formdl);
    delete buildBehind;   // the login was never painted (or the page is already there)
    // A failure here ends the program; the message is skipped when termination was already
    // requested, as after 退出.
    if (!dbhouse->OpenDatabaseConnection()) {
        // The login has already told the operator when the database would not open.
        if (!lanhe::TerminationRequested())
            lanhe::Dialogs().ShowMessage(QStringLiteral("data error"));
        lanhe::TerminateApplication();
        return;
    }
    // Every page is prepared from here on.
    for (int index = 0; index < PageCount; ++index)
        Page(index);
    // ShowPage blocks pg1's signals, so pg1Change and the entry page's collector rule do not run
    // for this switch.
    ShowPage(&TabSheet1());
    TabSheet1().LoadStaffLists();
    if (auto* charges = Named<QComboBox>(TabSheet6(), "ComboBox22")) {
        lanhe::RefillComboBox(*charges, ChargeNames());
        charges->setEditText(QStringLiteral("所有"));
    }
    TabSheet1().BitBtn4Click();
    const QDate today = QDate::currentDate();
    TabSheet2().ClearHouseholdFilter();
    TabSheet2().SetYearAndMonth(today);
    if (auto* year = Named<QComboBox>(TabSheet5(), "ComboBox11"))
        year->setEditText(QString::number(today.year()));
    if (auto* month = Named<QComboBox>(TabSheet5(), "ComboBox12"))
        month->setEditText(QString());
    GlobalSettings->str_2d = QStringLiteral("N");
    GlobalSettings->strdyf = QStringLiteral("N");
    TabSheet2().SetDateRange(today);
    // The bill-line and reconciliation pages start with the range from 720 days before today up to
    // today.
    for (const auto& [page, from, to] : {std::tuple<QWidget*, const char*, const char*>{&TabSheet6(), "Edit51", "Edit52"},
                                         std::tuple<QWidget*, const char*, const char*>{&TabSheet7(), "Edit56", "Edit57"}}) {
        if (auto* edit = Named<QLineEdit>(*page, from))
            edit->setText(DateText(today.addDays(-720)));
        if (auto* edit = Named<QLineEdit>(*page, to))
            edit->setText(DateText(today));
    }
    RefreshAreaLists();
    TabSheet1().FillYearList(today);
    TabSheet2().FillYearList(today);
    for (auto [page, name] : {std::pair<QWidget*, const char*>{&TabSheet6(), "ComboBox20"},
                              std::pair<QWidget*, const char*>{&TabSheet5(), "ComboBox11"}}) {
        if (auto* years = Named<QComboBox>(*page, name)) {
            years->clear();
            // The year lists run from 2020 to 2100; the current year is set as edit text, so it
            // shows even outside that range.
            for (int year = 2020; year <= 2100; ++year)
                years->addItem(QString::number(year));
            years->setEditText(QString::number(today.year()));
        }
    }
    Memo2.Fill(CurrentOperatorRights);
    GlobalSettings->s_next = QStringLiteral("否");
    // An empty exit-copy folder becomes "backup" appended to ProgramFolder().
    if (GlobalSettings->strautopath.isEmpty())
        GlobalSettings->strautopath = lanhe::ProgramFolder() + QStringLiteral("backup");
    GlobalSettings->SaveToIni();
    // After the reset, so the bill starts without fee-item names, remarks or amounts.
    TabSheet1().LoadFeeItemLists();
    TabSheet1().LoadRemarkLists();
    TabSheet1().ClearItemAmounts();
    TabSheet1().SetPeriod(today);
    Timer2.start();
}

// Area filters of the bill-line, household summary and reconciliation pages.
std::array<QComboBox*, 3> TFormmain::OtherAreaFilters()
{
    // An entry is null when its page has no combo box of that name; callers skip null entries.
    return {Named<QComboBox>(TabSheet6(), "ComboBox29"), Named<QComboBox>(TabSheet5(), "ComboBox30"),
            Named<QComboBox>(TabSheet7(), "ComboBox31")};
}

void TFormmain::RefreshAreaLists()
{
    // The entry and base-data pages get the names first, then the query page and the three filters
    // are refilled with the same list.
    const QStringList areas = RefreshAreaFields();
    TabSheet2().SetAreaFilterList(areas);
    for (QComboBox* filter : OtherAreaFilters())
        if (filter)
            lanhe::RefillFilterComboBox(*filter, areas);
}

QStringList TFormmain::RefreshAreaFields()
{
    const QStringList areas = lanhe::AreaNames();
    TabSheet3().SetAreaList(areas);
    TabSheet1().SetAreaList(areas);
    return areas;
}

void TFormmain::ResetAreaFilters()
{
    TabSheet2().ResetAreaFilter();
    for (QComboBox* filter : OtherAreaFilters())
        if (filter)
            filter->setEditText(QStringLiteral("所有"));
}

void TFormmain::Timer2Timer()
{
    Timer2.stop();
    // Adds the maximised state and keeps the window's other state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormmain::ShowPage(QWidget* page)
{
    // Signals are blocked so a switch made by code does not run pg1Change.
    const QSignalBlocker quiet(ui->pg1);
    ui->pg1->setCurrentWidget(page);
}

void TFormmain::pg1Change()
{
    // Summary and Reconcile have no entry handler.
    switch (ui->pg1->currentIndex()) {
    case Areas: TabSheet8().Entered(); break;
    case Entry: TabSheet1().ApplyCollectorRule(); break;
    case BaseData: TabSheet3().Entered(); break;
    case Lines: TabSheet6().Entered(); break;
    case Help: TabSheet4().Entered(); break;
    case Query: TabSheet2().Entered(); break;
    default: break;
    }
}

void TFormmain::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The close is always accepted once FormClose has run.
    event->accept();
}

void TFormmain::FormClose()
{
    for (auto* grid : findChildren<TResultGrid*>())
        grid->SetFooterVisible(false);
    // m_clock gives the time that names the copy, one name per clock hour.
    lanhe::MakeExitCopy(GlobalSettings->strautopath, m_clock());
}

// The exit buttons of the entry, query and bill-line pages close the window, so closeEvent makes
// the exit copy.
void TFormmain::BitBtn5Click() { close(); }
void TFormmain::BitBtn9Click() { close(); }
void TFormmain::BitBtn35Click() { close(); }

// Each of these opens its dialog modally as a local and returns when the dialog closes.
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
