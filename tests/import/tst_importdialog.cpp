/*
 * Drives the payment import window through its buttons, link and grid as a user would, with every
 * question, file choice and message answered and recorded by the test program's dialogs instead of
 * being shown. Each test starts from a new TestProgram, the settings the import reads, the three
 * households and a shown form, and finds buttons and widgets by object name. Tests queue answers
 * and file names before a click, then check the recorded dialog kinds and texts, the database rows
 * and the grid of duplicates. The delete test installs a modal runner that fills in and closes the
 * delete dialog itself.
 */
#include "ImportBooks.h"
#include "TestProgram.h"
#include "TestSql.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "import/DeleteImportDialog.h"
#include "import/ImportDialog.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"
#include "workbook/Workbook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace lanhe;

class TestImportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    std::unique_ptr<TFormdrsdjl> form;

    // Looks a child widget of the form up by its object name; Click and GridRows build on it.
    template <class T>
    T* Child(const char* name) { return form->findChild<T*>(QLatin1String(name)); }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }
    // DBGrid5 is the grid of duplicates that the import lists and that SkinButton4 clears.
    int GridRows() { return Child<TResultGrid>("DBGrid5")->model()->rowCount(); }

private slots:
    // Qt Test calls init before every test function and cleanup after it, so no test sees
    // another's bills, answers or form.
    void init()
    {
        program = std::make_unique<TestProgram>();
        // The same values TestImportContext starts with: two decimals, and water loss computed
        // from the household's ratio.
        GlobalSettings->s_xsd = QStringLiteral("2");
        GlobalSettings->ss_qmkss = QStringLiteral("是");
        AddHouseholds();
        form = std::make_unique<TFormdrsdjl>();
        form->show();
    }

    void cleanup()
    {
        // The runner set in deleteImport captures that test's locals by reference; clearing it
        // keeps later modal dialogs from calling into a finished test.
        SetModalRunner({});
        // The form goes before the program, the reverse of the order init made them in.
        form.reset();
        program.reset();
    }

    // The whole road: question, file, rows imported, duplicates listed in the grid, the
    // household list reopened, the progress bar back at 0.
    void importThroughTheWindow()
    {
        // H02 already has a bill for 2026-03 under an older import date, so the book's H02 row is
        // listed as a duplicate and only H01 is billed today.
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,drrq) values ('202001000001','H02',2026,3,'1990-01-01')"));
        const QString book = WriteImportBook(program->folder.file(QStringLiteral("book.xls")),
                                             {FullRow(), SheetRow({{0, 2026}, {1, 3}, {3, "H02"}})});
        QCOMPARE(GridRows(), 0);
        QProgressBar* bar = Child<QProgressBar>("pg1");
        int highest = 0;
        // The bar is back at 0 when the click returns, so the highest value it passed through is
        // recorded while it runs.
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) { highest = std::max(highest, v); });
        // Yes to the question, then this book from the file dialog.
        program->dialogs.answers = {true};
        program->dialogs.files = {book};
        Click("SkinButton1");
        QCOMPARE(program->dialogs.shown.size(), size_t(3));   // question, file, message
        QCOMPARE(program->dialogs.texts().last(), QStringLiteral("导入成功！"));
        QCOMPARE(program->dialogs.shown.front().kind, QStringLiteral("ask"));
        QCOMPARE(program->dialogs.shown.front().text, QStringLiteral("您确定要导入交费记录吗"));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_dfdjb where drrq='%1'").arg(QDate::currentDate().toString(Qt::ISODate))),
                 QStringList{"H01"});
        QCOMPARE(GridRows(), 1);
        QCOMPARE(Child<TResultGrid>("DBGrid5")->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("用户编号"));
        QCOMPARE(dbhouse->qhz.RecordCount(), 3);
        // Row 0 is the header and rows 1 and 2 hold data, so progress peaks at row index 2.
        QCOMPARE(highest, 2);   // the sheet's last row
        QCOMPARE(bar->value(), 0);
    }

    // No to the question, or no file chosen: nothing happens.
    void importDeclined_data()
    {
        // "no" declines the question; "no file" accepts it, but no file name is queued, so the
        // file dialog returns none.
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("no file") << true;
    }
    void importDeclined()
    {
        QFETCH(bool, answer);
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh) values (2020,1,'OLD')"));
        program->dialogs.answers = {answer};
        Click("SkinButton1");
        // Declining shows only the question; accepting also shows the file dialog. Either way the
        // list of duplicates is not emptied.
        QCOMPARE(program->dialogs.shown.size(), size_t(answer ? 2 : 1));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_chjlb")), QStringList{"OLD"});
    }

    // The template the build puts beside the program reads without error and imports nothing.
    void templateImportsNothing()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(LANHE_IMPORT_TEMPLATE)));
        TWorkbook book;
        book.SetFilename(QStringLiteral(LANHE_IMPORT_TEMPLATE));
        book.LoadWorkbook();
        // CellText takes column, then row: columns 3 and 27 of the header row are the household
        // number and the remark, the first and last columns FullRow fills.
        QCOMPARE(book.SheetByIndex(0).CellText(3, 0), QStringLiteral("户号"));
        QCOMPARE(book.SheetByIndex(0).CellText(27, 0), QStringLiteral("备注说明"));
        program->dialogs.answers = {true};
        program->dialogs.files = {QStringLiteral(LANHE_IMPORT_TEMPLATE)};
        Click("SkinButton1");
        QCOMPARE(program->dialogs.shown.size(), size_t(3));
        QCOMPARE(program->dialogs.texts().last(), QStringLiteral("导入成功！"));
        QCOMPARE(SqlRows(QStringLiteral("select count(*) from x_dfdjb")), QStringList{"0"});
        QCOMPARE(SqlRows(QStringLiteral("select count(*) from x_chjlb")), QStringList{"0"});
    }

    // The link opens the template folder beside the program.
    void templateLink()
    {
        // Emitting the signal stands for a click on the link whose target is "template".
        emit Child<QLabel>("Label1")->linkActivated(QStringLiteral("template"));
        QCOMPARE(program->dialogs.shown.size(), size_t(1));
        QCOMPARE(program->dialogs.shown.front().kind, QStringLiteral("folder"));
        QCOMPARE(program->dialogs.shown.front().text, ProgramFolder() + QStringLiteral("导入模板"));
    }

    // 清空相同记录 asks, empties the list and the grid; on an empty grid it asks nothing.
    void clearList()
    {
        // With the grid empty, no question is asked.
        Click("SkinButton4");
        QVERIFY(program->dialogs.shown.empty());
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh) values (2020,1,'OLD')"));
        // FormShow reloads the grid from x_chjlb, so the inserted row shows up.
        form->FormShow();
        // Answering no keeps the row; the second click, answered yes, removes it from both the
        // grid and the table.
        program->dialogs.answers = {false};
        Click("SkinButton4");
        QCOMPARE(GridRows(), 1);
        program->dialogs.answers = {true};
        Click("SkinButton4");
        QCOMPARE(program->dialogs.shown.back().text, QStringLiteral("您确定要删除网格里面的所有记录吗？"));
        QCOMPARE(GridRows(), 0);
        QCOMPARE(SqlRows(QStringLiteral("select count(*) from x_chjlb")), QStringList{"0"});
    }

    // 导出Excel writes the six columns with their titles; an empty grid exports nothing.
    void exportList()
    {
        Click("SkinButton3");
        QVERIFY(program->dialogs.shown.empty());
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh,yhmc,ssqy,drrq) values (2026,3,'H01','张三','东区','2026-03-15')"));
        form->FormShow();
        const QString file = program->folder.file(QStringLiteral("list.xls"));
        program->dialogs.files = {file};
        Click("SkinButton3");
        TWorkbook book;
        book.SetFilename(file);
        book.LoadWorkbook();
        TSheet& sheet = book.SheetByIndex(0);
        QStringList cells;
        // Reads the header row and the one data row, six columns each.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 6; ++col)
                cells << sheet.CellText(col, row);
        QCOMPARE(cells, QStringList({"年份", "月份", "用户编号", "用户名称", "区号", "导入日期",
                                     "2026", "3", "H01", "张三", "东区", "2026-03-15"}));
    }

    // The list goes to the name given, with ".xls" added when the name has no extension, through
    // the save dialog that asks nothing about an existing file: a file already there is replaced
    // without a question, and a file named as typed, without the extension, is left alone.
    void exportReplacesWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("name without extension") << "名单" << "名单.xls";
        QTest::newRow("name with extension") << "名单.xls" << "名单.xls";
        QTest::newRow("extension of its own") << "名单.old" << "名单.old";
    }
    void exportReplacesWithoutAQuestion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh,yhmc,ssqy,drrq) values (2026,3,'H01','张三','东区','2026-03-15')"));
        form->FormShow();
        // Both names get a file holding "old"; when typed and written are the same name, it is one
        // file written twice.
        for (const QString& name : {typed, written}) {
            QFile old(program->folder.file(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        program->dialogs.files = {program->folder.file(typed)};
        Click("SkinButton3");
        QCOMPARE(program->dialogs.lastFilters, QStringList{QStringLiteral("Excel files (*.xls)")});
        QStringList kinds;
        for (const auto& shown : program->dialogs.shown)
            kinds << shown.kind;
        // No overwrite question comes between the save dialog and the message, and the folder is
        // shown after the export.
        QCOMPARE(kinds, (QStringList{"save", "message", "folder"}));
        QCOMPARE(program->dialogs.shown[1].text, QStringLiteral("数据导出完毕！"));
        TWorkbook book;
        book.SetFilename(program->folder.file(written));
        book.LoadWorkbook();
        QCOMPARE(book.SheetByIndex(0).CellText(2, 1), QStringLiteral("H01"));
        // Only when ".xls" was added does a separate file under the typed name exist, and it must
        // still hold "old".
        if (typed != written) {
            QFile untouched(program->folder.file(typed));
            QVERIFY(untouched.open(QIODevice::ReadOnly));
            QCOMPARE(untouched.readAll(), QByteArray("old"));
        }
    }

    // The delete dialog starts on today; confirmed, it deletes the import and closes the window;
    // cancelled, it deletes nothing and the window stays.
    void deleteImport_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("confirmed") << true << "2026" << QStringList{"删除成功！"} << QStringList{"H02"};
        QTest::newRow("empty year item") << true << "" << QStringList{"年份不能为空！"} << QStringList{"H01", "H02"};
        QTest::newRow("cancelled") << false << "2026" << QStringList{} << QStringList{"H01", "H02"};
    }
    void deleteImport()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, year);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, left);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Two bills of today's import, H01 for March and H02 for April; the runner always picks
        // month 3, so a confirmed deletion leaves H02.
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,drrq) values ('1','H01',2026,3,'%1'),('2','H02',2026,4,'%1')").arg(today));
        QStringList shown;
        // Stands in for exec: fills the delete dialog, records its starting date, year and month,
        // sets the row's year, presses confirm or cancel and returns the dialog's result.
        SetModalRunner([&](QDialog& d) {
            dynamic_cast<TFormdelts&>(d).FormShow();
            auto* years = d.findChild<QComboBox*>(QStringLiteral("ComboBox5"));
            auto* months = d.findChild<QComboBox*>(QStringLiteral("ComboBox6"));
            shown << d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text() << years->currentText() << months->currentText();
            // With an empty year, the year box shows no text, which the dialog refuses with
            // 年份不能为空.
            years->setCurrentIndex(years->findText(year));
            months->setCurrentIndex(months->findText(QStringLiteral("3")));
            d.findChild<QPushButton*>(QLatin1String(confirm ? "BitBtn1" : "BitBtn3"))->click();
            return d.result();
        });
        Click("SkinButton6");
        // The month box starts on the two-digit month, such as "03".
        QCOMPARE(shown, QStringList({today, QDate::currentDate().toString(QStringLiteral("yyyy")),
                                     QDate::currentDate().toString(QStringLiteral("MM"))}));
        QCOMPARE(program->dialogs.texts(), messages);
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_dfdjb order by yhbh")), left);
        // The window closes only after a successful deletion; a refusal or a cancel leaves it
        // open.
        QCOMPARE(form->isVisible(), messages != QStringList{"删除成功！"});
    }
};

// The .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
