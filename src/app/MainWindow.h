#pragma once
#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "report/Report.h"

class QComboBox;
namespace Ui { class TFormmain; }
namespace lanhe::printing { class TPrintTableDatasets; }
class TPageAreas;
class TPageBaseData;
class TPageBillEntry;
class TPageBillLines;
class TPageBillQuery;
class TPageFeeSummary;
class TPageHelp;
class TPageReconcile;

// The main window: the page control pg1 with the eight pages. It is the one place that knows
// every page: it prepares them after the login, refreshes the page the operator enters, opens
// the tool dialogs and, on close, copies the database into the automatic backup folder.
// A page is built when it is first needed: the one on screen when the window shows, the others
// when the start-up prepares them after the login (or when the operator enters one before).
class TFormmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormmain(QWidget* parent = nullptr);
    ~TFormmain() override;

    // Login (Formdl, shown through lanhe::ExecModal) and the preparation of every page.
    // Runs when the window is first shown, before it is on the screen.
    void FormShow();
    void Timer2Timer();
    // Refresh of the page the operator has just entered.
    void pg1Change();
    // Shutdown: sum footers off, connection closed, exit copy of the database.
    void FormClose();

    void BitBtn5Click();        // 退出 (单据录入)
    void BitBtn9Click();        // 退出 (单据查询)
    void BitBtn35Click();       // 退出 (单据明细查询)
    void BitBtn13Click();       // 清除年度数据
    void BitBtn59Click();       // 批量导入交费记录
    void SpeedButton36Click();  // 数据备份
    void SpeedButton1Click();   // 在线帮助

    // Fills the area fields of the household and bill entry pages from x_ssqyb again, their texts
    // emptied, and the query pages' area filters ("所有" first and chosen): at start and whenever
    // an area is added.
    void RefreshAreaLists();
    // After an area is deleted: the area fields are filled again (the areas are returned), the
    // filters only read "所有".
    QStringList RefreshAreaFields();
    void ResetAreaFilters();

    // Makes a page current from code; unlike the operator's change it refreshes nothing.
    void ShowPage(QWidget* page);

    // The clock that names the exit copy (tests fix it).
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The print step of every preview: while BatchPrintFlag is clear the bill on the entry page is
    // saved (its hidden save BitBtn23) and the page gets the next bill number; a refused save
    // prints nothing.
    bool PreviewPrintHook();

    // The pages, each built on first use, in the order of the page control.
    TPageBillEntry& TabSheet1();
    TPageBillQuery& TabSheet2();
    TPageBillLines& TabSheet6();
    TPageFeeSummary& TabSheet5();
    TPageReconcile& TabSheet7();
    TPageAreas& TabSheet8();
    TPageBaseData& TabSheet3();
    TPageHelp& TabSheet4();

    QTimer Timer2;
    // The report component every print and design command runs on; it reads the print tables.
    lanhe::report::TReport rmkdst;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AttachData();
    // The page at that place of pg1, built and put in place of its empty stand-in when missing.
    QWidget& Page(int index);
    QWidget* CreatePage(int index);
    void AttachData(int index);
    std::array<QComboBox*, 3> OtherAreaFilters();
    const std::unique_ptr<Ui::TFormmain> ui;
    std::array<QWidget*, 8> m_pages{};
    bool m_dataAttached = false;
    std::unique_ptr<lanhe::printing::TPrintTableDatasets> m_printDatasets;
    bool m_shown = false;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

// The main window, created by the start-up before the data module.
extern TFormmain* Formmain;
