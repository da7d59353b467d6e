// The program on the small screens of a fee office: the main window maximised into the available
// area, every page and every dialog with no control cut off, every dialog inside the screen and
// centred on the window that owns it. Run once per virtual screen (tests/app/CMakeLists.txt).
// With LANHE_SCREENSHOTS=<folder> each page and dialog is also saved as a picture of the screen
// (tests/screenshots.sh runs this under Xvfb).
#include "MainWindowFixture.h"

#include "Control.h"
#include "GridTextCheck.h"
#include "TestSql.h"
#include "admin/BackupDialog.h"
#include "admin/BackupFolderDialog.h"
#include "admin/ExitCopyFolderDialog.h"
#include "admin/RightsDialog.h"
#include "app/PageBaseData.h"
#include "billing/DatePicker.h"
#include "billing/HouseholdPicker.h"
#include "common/ChineseCapitals.h"
#include "common/XlsExport.h"
#include "common/widgets/ChineseTranslations.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/GridPrint.h"
#include "common/widgets/Modal.h"
#include "common/widgets/QtDialogs.h"
#include "common/widgets/ScreenFit.h"
#include "import/DeleteImportDialog.h"
#include "import/ImportDialog.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportPageSetup.h"
#include "report/ReportPreview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using TOpener = std::function<void(TFormmain&)>;

// The desktop's message boxes and file dialogs, not the scripted ones the fixture installs.
lanhe::TUserDialogs& Desktop()
{
    static lanhe::TQtDialogs dialogs;
    return dialogs;
}

template <class D>
void ExecOwned(TFormmain& main)
{
    D dialog(&main);
    dialog.exec();
}

// Every dialog of the program, each opened modally as the program opens it.
const std::vector<std::pair<const char*, TOpener>>& Dialogs()
{
    static const std::vector<std::pair<const char*, TOpener>> all = {
        {"login", [](TFormmain&) { Formdl->exec(); }},
        {"password", [](TFormmain&) { Formmmxg->exec(); }},
        {"rights", ExecOwned<TFormxgqx>},
        {"clear year", [](TFormmain& main) { main.BitBtn13Click(); }},
        {"backup", [](TFormmain& main) { main.SpeedButton36Click(); }},
        {"support", [](TFormmain& main) { main.SpeedButton1Click(); }},
        {"backup folder", [](TFormmain& main) {
             TFormxtbf backup(&main);
             Tqdljfm(backup).exec();
         }},
        {"exit copy folder", [](TFormmain& main) {
             TFormxtbf backup(&main);
             TFormqdlj2(backup).exec();
         }},
        {"import", [](TFormmain& main) { main.BitBtn59Click(); }},
        {"import deletion", [](TFormmain& main) {
             TFormdrsdjl import(&main);
             TFormdelts(&import).exec();
         }},
        {"household edit", [](TFormmain& main) {
             Control<QPushButton>(main, QStringLiteral("BitBtn48")).click();
             Control<QPushButton>(main, QStringLiteral("BitBtn33")).click();
         }},
        {"household search", [](TFormmain& main) { Control<QPushButton>(main, QStringLiteral("BitBtn47")).click(); }},
        {"price change", [](TFormmain& main) { Control<QPushButton>(main, QStringLiteral("BitBtn49")).click(); }},
        {"household picker", ExecOwned<TFormdcyh>},
        {"date picker", ExecOwned<TBrDateForm>},
        {"report preview", [](TFormmain& main) {
             lanhe::report::TReport report;
             lanhe::report::TReportPreview(report, &main).exec();
         }},
        {"report designer", [](TFormmain& main) {
             lanhe::report::TReport report;
             lanhe::report::TReportDesigner(report, &main).exec();
         }},
        {"page setup", [](TFormmain& main) {
             lanhe::report::TPageSetupDialog(lanhe::report::TPageSetup{}, &main).exec();
         }},
        {"print", [](TFormmain& main) {
             QPrinter printer;
             lanhe::report::TPrintOptions options;
             lanhe::report::AskPrintOptionsWithDialog(printer, options, 3, 1, &main);
         }},
        {"grid find", [](TFormmain& main) { Control<TResultGrid>(main, QStringLiteral("DBGrid2")).ShowFindDialog(); }},
        {"household list print", [](TFormmain& main) {
             Control<QPushButton>(main, QStringLiteral("BitBtn48")).click();
             Control<QPushButton>(main, QStringLiteral("BitBtn51")).click();
         }},
        {"message", [](TFormmain&) {
             Desktop().Inform(QStringLiteral("提示"), QStringLiteral("数据备份完毕"));
         }},
        {"question", [](TFormmain&) {
             Desktop().Ask(QStringLiteral("询问"), QStringLiteral("您确定要删除你选择的这条记录吗？"));
         }},
        {"open file", [](TFormmain&) {
             Desktop().OpenFileName(QStringLiteral("打开"), QDir::homePath(), QStringLiteral("数据库文件 (*.db)"));
         }},
        {"save file", [](TFormmain&) {
             Desktop().SaveFileName(QStringLiteral("导出"), QDir::homePath(), QStringLiteral("Excel文件 (*.xls)"));
         }},
        {"grid export", [](TFormmain&) {
             int type = 1;
             Desktop().SaveFileName(QString(), lanhe::ExportFolder(), lanhe::GridExportFilters, type);
         }},
        {"input", [](TFormmain&) {
             Desktop().InputText(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), QString());
         }},
    };
    return all;
}

QString NameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The room a control's text needs: a label's or a tick box's own least size, a push button's
// text with a little margin; nothing for other controls.
QSize TextNeeds(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->minimumSizeHint();
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) + QSize(4, 2);
    return {};
}

// The shown controls below `parent` that stick out of the widget holding them (the contents of a
// scrolled area excepted: they scroll) or are narrower or lower than their text needs.
void CollectCut(const QWidget* parent, const QString& path, QStringList& cut)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    const bool scrolled = area && area->viewport() == parent;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        const QString name = path + QLatin1Char('/') + NameOf(w);
        const QRect r = w->geometry();
        if (!scrolled && !parent->rect().contains(r))
            cut << QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                       .arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                       .arg(parent->width()).arg(parent->height());
        const QSize needs = TextNeeds(w);
        if (w->width() < needs.width() || w->height() < needs.height())
            cut << QStringLiteral("%1 %2x%3 smaller than %4x%5")
                       .arg(name).arg(w->width()).arg(w->height()).arg(needs.width()).arg(needs.height());
        CollectCut(w, name, cut);
    }
}

// Two paid bills and their lines, today, whose amounts add up to 12,345,678.90 in every total of
// the query pages; neither amount alone is as wide as the total.
void AddLargeBills()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const int year = QDate::currentDate().year();
    const struct
    {
        const char* djh;
        const char* yhbh;
        const char* amount;
    } bills[] = {{"000000000001", "A01", "12000000"}, {"000000000002", "A02", "345678.9"}};
    for (const auto& b : bills) {
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,ssqy,nf,yf,drq,dyf,sfrq,skr,zje,scjy,ysje,ssje,bcjy) "
                               "values ('%1','%2','欧阳建国','幸福家园小区东区第二十八期高层住宅楼',%3,1,'%4','是','%4',"
                               "'王会计',%5,%5,%5,%5,%5)")
                    .arg(QLatin1String(b.djh), QLatin1String(b.yhbh)).arg(year).arg(today, QLatin1String(b.amount)));
        ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,yhmc,ssqy,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq) "
                               "values ('%1','%2','欧阳建国','幸福家园小区东区第二十八期高层住宅楼','水费','水费',%5,%3,1,"
                               "'%4','是','%4')")
                    .arg(QLatin1String(b.djh), QLatin1String(b.yhbh)).arg(year).arg(today, QLatin1String(b.amount)));
    }
}

QRect Available(const QWidget* window)
{
    return window->screen()->availableGeometry();
}

// Whether a field shows its whole text: the text is no wider than the room inside its frame.
bool TextFits(const QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QRect inside = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                             .marginsRemoved(field.textMargins());
    // The line edit keeps two pixels on either side of its text.
    return field.fontMetrics().horizontalAdvance(field.text()) <= inside.width() - 4;
}

// Whether a field draws its text from the first character: it looks the same as when its
// cursor is put at the start.
bool DrawnFromStart(QLineEdit& field)
{
    const QImage shown = field.grab().toImage();
    const int cursor = field.cursorPosition();
    field.setCursorPosition(0);
    const QImage fromStart = field.grab().toImage();
    field.setCursorPosition(cursor);
    return shown == fromStart;
}

void Screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("LANHE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(150);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TstScreenFit : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    QTabWidget& pages() const { return Control<QTabWidget>(*m_app.main, QStringLiteral("pg1")); }

    // Everything wrong with the window: outside the available area, off its owner's centre, or
    // a control cut off.
    QStringList Problems(const QWidget* window, const QWidget* owner) const
    {
        QStringList problems;
        const QRect frame = window->frameGeometry();
        const QRect available = Available(window);
        if (!available.contains(frame))
            problems << QStringLiteral("window %1,%2 %3x%4 outside the screen's %5x%6")
                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                            .arg(available.width()).arg(available.height());
        if (owner) {
            const QPoint off = frame.center() - owner->frameGeometry().center();
            if (qAbs(off.x()) > 2 || qAbs(off.y()) > 2)
                problems << QStringLiteral("off its owner's centre by %1,%2").arg(off.x()).arg(off.y());
        }
        CollectCut(window, NameOf(window), problems);
        return problems;
    }

private slots:
    void initTestCase()
    {
        lanhe::LoadChineseTranslations();
        m_app.start();
        ExecSql("insert into x_ssqyb (ssqy) values ('幸福家园小区东区第二十八期高层住宅楼')");
        ExecSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,lxdh) values "
                "(1,'幸福家园小区东区第二十八期高层住宅楼','A01','欧阳建国','oyjg',2.5,0.6,0.9,'是',86.5,1.2,'13912345678')");
        AddLargeBills();
        lanhe::SetModalRunner([](QDialog& d) {
            if (&d != Formdl)
                return d.exec();
            Control<QComboBox>(d, QStringLiteral("ComboBox1")).setEditText(QStringLiteral("913"));
            Control<QLineEdit>(d, QStringLiteral("Edit1")).setText(QStringLiteral("1"));
            Control<QPushButton>(d, QStringLiteral("BitBtn1")).click();
            return d.result();
        });
        m_app.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.main.get()));
        QTRY_VERIFY(m_app.main->isMaximized());
        lanhe::SetModalRunner({});
    }

    void cleanupTestCase() { m_app.stop(); }

    void mainWindowFillsTheScreen()
    {
        // Under Xvfb no window manager carries out the maximise; the window only has to fit.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTRY_COMPARE(m_app.main->frameGeometry(), Available(m_app.main.get()));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void everyPage_data()
    {
        QTest::addColumn<int>("index");
        for (int index = 0; index < pages().count(); ++index)
            QTest::newRow(qPrintable(pages().widget(index)->objectName())) << index;
    }

    void everyPage()
    {
        QFETCH(int, index);
        pages().setCurrentIndex(index);
        QTest::qWait(50);
        Screenshot(QStringLiteral("page-%1").arg(index + 1));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // A page may scroll down on a small screen, never sideways.
        const auto* scroll = pages().widget(index)->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scroll);
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), "the page scrolls sideways");
    }

    // A household billed by area shows the area and price fields, which must not widen the page.
    void entryPageWithHouseholdBilledByArea()
    {
        pages().setCurrentIndex(0);
        auto& number = Control<QLineEdit>(*m_app.main, QStringLiteral("Edit1"));
        number.setText(QStringLiteral("A01"));
        QTest::keyClick(&number, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(Control<QLineEdit>(*m_app.main, QStringLiteral("Edit38")).text(), QStringLiteral("欧阳建国"));
        Screenshot(QStringLiteral("page-1-by-area"));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const auto* scroll = pages().widget(0)->findChild<QAbstractScrollArea*>();
        QVERIFY(scroll);
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), "the entry page scrolls sideways");
    }

    // The fields the entry page fills for reading show an amount from its first character, and
    // the capitals of a received amount of many millions are shown whole.
    void entryPageReadOnlyAmountsFromTheirStart_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("12,345,678.91") << "12345678.91" << "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角壹分";
        QTest::newRow("9,876,543.21") << "9876543.21" << "玖佰捌拾柒万陆仟伍佰肆拾叁元贰角壹分";
    }

    void entryPageReadOnlyAmountsFromTheirStart()
    {
        QFETCH(QString, received);
        QFETCH(QString, capitals);
        pages().setCurrentIndex(0);
        Control<QPushButton>(*m_app.main, QStringLiteral("BitBtn4")).click();
        auto& amount = Control<QLineEdit>(*m_app.main, QStringLiteral("Edit42"));
        amount.setFocus();
        amount.selectAll();
        QTest::keyClicks(&amount, received);
        QTest::qWait(50);
        auto& shown = Control<QLineEdit>(*m_app.main, QStringLiteral("Edit25"));
        QCOMPARE(shown.text(), capitals);
        Screenshot(QStringLiteral("page-1-capitals-%1").arg(received));
        QVERIFY2(TextFits(shown), qPrintable(QStringLiteral("%1 px for a text of %2 px")
                                                 .arg(shown.width())
                                                 .arg(shown.fontMetrics().horizontalAdvance(shown.text()))));
        for (const char* name : {"Edit25", "Edit43", "Edit3"}) {
            auto& field = Control<QLineEdit>(*m_app.main, QLatin1String(name));
            QVERIFY2(field.isReadOnly() && field.cursorPosition() == 0, name);
            QVERIFY2(DrawnFromStart(field), name);
        }
        // Room for the capitals of an amount of twelve digits.
        shown.setText(lanhe::MoneyToChineseCapitals(QStringLiteral("9876543210.98")));
        QVERIFY(TextFits(shown));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const auto* scroll = pages().widget(0)->findChild<QAbstractScrollArea*>();
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), "the entry page scrolls sideways");
    }

    // A field with a ">>>" beside it shows the button while it has the focus: the page takes
    // the button in without scrolling sideways or cutting a control off.
    void lookupButtonShown_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::newRow("单据录入, 填单日期") << "TabSheet1" << "Edit2" << "BitBtn2";
        QTest::newRow("单据查询, 户号") << "TabSheet2" << "Edit9" << "BitBtn12";
        QTest::newRow("单据查询, 日期从") << "TabSheet2" << "Edit14" << "BitBtn20";
        QTest::newRow("单据查询, 日期到") << "TabSheet2" << "Edit19" << "BitBtn21";
        QTest::newRow("单据明细查询, 户号") << "TabSheet6" << "Edit50" << "BitBtn38";
        QTest::newRow("单据明细查询, 日期从") << "TabSheet6" << "Edit51" << "BitBtn36";
        QTest::newRow("单据明细查询, 日期到") << "TabSheet6" << "Edit52" << "BitBtn37";
        QTest::newRow("已收费对帐查询, 日期从") << "TabSheet7" << "Edit56" << "BitBtn40";
        QTest::newRow("已收费对帐查询, 日期到") << "TabSheet7" << "Edit57" << "BitBtn41";
    }

    void lookupButtonShown()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QWidget& sheet = Control<QWidget>(*m_app.main, page);
        pages().setCurrentWidget(&sheet);
        m_app.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.main.get()));
        // The focus leaves the field afterwards, so the button is hidden again for the next test.
        const auto leave = qScopeGuard([this] { pages().setFocus(); });
        Control<QWidget>(*m_app.main, field).setFocus();
        QTRY_VERIFY(Control<QWidget>(*m_app.main, button).isVisible());
        QTest::qWait(50);
        Screenshot(QStringLiteral("lookup-%1-%2").arg(page, field));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const auto* scroll = sheet.findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scroll);
        QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), "the page scrolls sideways");
        // Nor once the page scrolls down (a shorter window): its scroll bar takes a strip of the width.
        const int least = static_cast<const QScrollArea*>(scroll)->widget()->minimumSizeHint().width();
        const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        QVERIFY2(least + bar <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 px needed, %2 px there").arg(least + bar).arg(scroll->viewport()->width())));
    }

    // The operators stand beside the households on a wide page and below them on a narrow one.
    void baseDataPageFollowsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("wide") << 1340 << true;
        QTest::newRow("narrow") << 990 << false;
    }

    void baseDataPageFollowsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        TPageBaseData page;
        lanhe::ScrollContents(&page);
        page.resize(width, 680);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QRect households = Control<QWidget>(page, QStringLiteral("households")).geometry();
        const QRect operators = Control<QWidget>(page, QStringLiteral("operators")).geometry();
        if (beside)
            QVERIFY(operators.left() > households.right() && operators.top() == households.top());
        else
            QVERIFY(operators.top() > households.bottom() && operators.left() == households.left());
        const auto& scroll = *page.findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(!scroll.horizontalScrollBar()->isVisible());
    }

    // The operators' grid shows at least four whole operators under its titles.
    void operatorGridShowsFourRows()
    {
        pages().setCurrentWidget(&Control<QWidget>(*m_app.main, QStringLiteral("TabSheet3")));
        QTest::qWait(50);
        auto& grid = Control<TResultGrid>(*m_app.main, QStringLiteral("DBGrid4"));
        QVERIFY(grid.isVisible());
        const int row = grid.verticalHeader()->defaultSectionSize();
        QVERIFY2(grid.viewport()->height() >= 4 * row,
                 qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(grid.viewport()->height()).arg(row)));
        auto* scroll = Control<QWidget>(*m_app.main, QStringLiteral("TabSheet3")).findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The operators are below the households, the last thing on the page.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        Screenshot(QStringLiteral("page-base-data-operators"));
    }

    // The household's phone number shows its 11 digits, and the area lists show the longest
    // area name whole when they drop down.
    void wholeValues()
    {
        pages().setCurrentWidget(&Control<QWidget>(*m_app.main, QStringLiteral("TabSheet3")));
        QTest::qWait(50);
        auto& phone = Control<QLineEdit>(*m_app.main, QStringLiteral("Edit53"));
        QVERIFY(phone.minimumWidth() > phone.fontMetrics().horizontalAdvance(QStringLiteral("13912345678")));
        for (const char* name : {"cbjzqy", "cbssqy"}) {
            auto& areas = Control<QComboBox>(*m_app.main, QLatin1String(name));
            QVERIFY(areas.count() > 0);
            const int longest = areas.view()->fontMetrics().horizontalAdvance(areas.itemText(0));
            QVERIFY2(areas.view()->minimumWidth() > longest, name);
        }
    }

    // Totals of many millions on every query page: each sum drawn whole, every footer text and
    // every cell too.
    void queryPageTotals_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("radio");    // clicked first, when given
        QTest::addColumn<QString>("query");    // its 查询, when entering the page does not query
        QTest::addColumn<QString>("paid");     // the paid status of the bills meanwhile
        QTest::newRow("单据查询") << "TabSheet2" << "dbgrid1" << "" << "" << "是";
        QTest::newRow("单据明细查询") << "TabSheet6" << "dbgrid7" << "" << "" << "是";
        QTest::newRow("住户费用汇总表, paid") << "TabSheet5" << "dbgrid3" << "rhz2" << "BitBtn22" << "是";
        QTest::newRow("住户费用汇总表, unpaid") << "TabSheet5" << "DBGrid9" << "rhz3" << "BitBtn22" << "否";
        QTest::newRow("已收费对帐查询") << "TabSheet7" << "DBGrid8" << "" << "BitBtn42" << "是";
    }

    void queryPageTotals()
    {
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(QString, radio);
        QFETCH(QString, query);
        QFETCH(QString, paid);
        ExecSql(QStringLiteral("update x_dfdjb set dyf='%1'").arg(paid));
        pages().setCurrentIndex(0);
        pages().setCurrentWidget(&Control<QWidget>(*m_app.main, page));
        if (!radio.isEmpty())
            Control<QAbstractButton>(*m_app.main, radio).click();
        if (!query.isEmpty())
            Control<QAbstractButton>(*m_app.main, query).click();
        ExecSql(QStringLiteral("update x_dfdjb set dyf='是'"));
        auto& shown = Control<TResultGrid>(*m_app.main, grid);
        QVERIFY(shown.isVisible());
        QVERIFY(shown.model()->rowCount() > 0);
        QVERIFY(!shown.SumFields().isEmpty());
        for (const QString& field : shown.SumFields())
            QCOMPARE(shown.FooterCell(shown.Model()->ColumnOfField(field)).drawn, QStringLiteral("12345678.90"));
        const QString name = QStringLiteral("totals-%1-%2").arg(page, grid);
        for (const bool right : {false, true}) {
            QApplication::processEvents();
            QScrollBar& scroll = *shown.horizontalScrollBar();
            scroll.setValue(right ? scroll.maximum() : scroll.minimum());
            QApplication::processEvents();
            const QStringList cut = CutFooterTexts(shown);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            Screenshot(right ? name + QStringLiteral("-right") : name);
        }
        const QStringList cutCells = CutCellTexts(shown);
        QVERIFY2(cutCells.isEmpty(), qPrintable(cutCells.join(u'\n')));
        const QStringList problems = Problems(m_app.main.get(), nullptr);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // 打印列表 of 单据明细查询 with the lines of two pages: the printed list ends with the total
    // the grid shows. With LANHE_SCREENSHOTS the list is also printed to a PDF file there.
    void printedBillLineListEndsWithTheTotal()
    {
        const QDate today = QDate::currentDate();
        const auto removeLines = qScopeGuard([] { ExecSql("delete from x_djmxb where djh like 'P%'"); });
        for (int i = 1; i <= 60; ++i)
            ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,yhmc,ssqy,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq) "
                                   "values ('P%1','B%1','欧阳建国','幸福家园小区东区第二十八期高层住宅楼','水费','水费',%2,"
                                   "%3,%4,'%5','是','%5')")
                        .arg(i, 4, 10, QLatin1Char('0'))
                        .arg(i < 60 ? QStringLiteral("200000") : QStringLiteral("545678.91"))
                        .arg(today.year())
                        .arg(today.month())
                        .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        ExecSql("update x_djmxb set dyf='否' where djh not like 'P%'");
        const auto restorePaid = qScopeGuard([] { ExecSql("update x_djmxb set dyf='是'"); });
        pages().setCurrentIndex(0);
        pages().setCurrentWidget(&Control<QWidget>(*m_app.main, QStringLiteral("TabSheet6")));
        Control<QAbstractButton>(*m_app.main, QStringLiteral("rrbb2")).click();   // the paid lines only
        Control<QAbstractButton>(*m_app.main, QStringLiteral("BitBtn32")).click();
        const auto allLines = qScopeGuard([this] {
            Control<QAbstractButton>(*m_app.main, QStringLiteral("rrbb1")).click();
        });
        auto& grid = Control<TResultGrid>(*m_app.main, QStringLiteral("dbgrid7"));
        QCOMPARE(grid.Model()->AllRowCount(), 60);
        QCOMPARE(grid.FooterText(grid.Model()->ColumnOfField(QStringLiteral("je"))), QStringLiteral("12345678.91"));
        const lanhe::TGridPrintTable table = lanhe::GridPrintTable(grid);
        QCOMPARE(table.footer.value(1), QStringLiteral("合计："));
        QCOMPARE(table.footer.value(8), QStringLiteral("12345678.91"));

        QString previewed;
        lanhe::SetModalRunner([&previewed](QDialog& d) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&d)) {
                previewed = preview->windowTitle();
                const QString folder = qEnvironmentVariable("LANHE_SCREENSHOTS");
                if (!folder.isEmpty()) {
                    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                    preview->printer()->setOutputFileName(folder + QStringLiteral("/printed-bill-lines.pdf"));
                    emit preview->paintRequested(preview->printer());
                }
            }
            return int(QDialog::Rejected);
        });
        Control<QAbstractButton>(*m_app.main, QStringLiteral("BitBtn54")).click();
        lanhe::SetModalRunner({});
        QCOMPARE(previewed, QStringLiteral("费用明细表"));
    }

    void everyDialog_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t index = 0; index < Dialogs().size(); ++index)
            QTest::newRow(Dialogs()[index].first) << int(index);
    }

    void everyDialog()
    {
        QFETCH(int, index);
        const auto& [name, open] = Dialogs()[std::size_t(index)];
        QDialog* shown = nullptr;
        QStringList problems;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&, name = name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
            shown = dialog;
            const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            const QWidget* owner = parent && parent->isVisible() ? parent : m_app.main.get();
            problems = Problems(dialog, owner);
            Screenshot(QStringLiteral("dialog-%1").arg(QString::fromLatin1(name).replace(u' ', u'-')));
            dialog->done(QDialog::Rejected);
        });
        watch.start();
        open(*m_app.main);
        watch.stop();
        QVERIFY2(shown, "no dialog opened");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TstScreenFit)
#include "tst_screenfit.moc"
