// The desktop message boxes: caption, icon and buttons of each kind, and the answer of a question.
#include "common/widgets/ChineseTranslations.h"
#include "common/widgets/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Drives the real TQtDialogs against Qt's modal boxes. Before each blocking call a zero-delay
// timer is queued, and it fires inside the box's own event loop, where it reads the active modal
// widget and closes it.
class TestQtDialogs : public QObject
{
    Q_OBJECT

    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    // Reads the box that opens next and presses one of its buttons.
    static void answerNextBox(Seen& seen, QMessageBox::StandardButton press)
    {
        // The lambda keeps a reference to seen; this is sound because the dialog call blocks until
        // the click, so the caller's Seen is still alive.
        QTimer::singleShot(0, [&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            // press must be one of the box's standard buttons; every data row picks one from its
            // own buttons column.
            box->button(press)->click();
        });
    }

private slots:
    void boxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("given");   // the icon asked for; -1 for the kind's own
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("answer");

        // Kept as int masks so they compare directly with int(standardButtons()).
        const int ok = QMessageBox::Ok, yesNo = QMessageBox::Yes | QMessageBox::No;
        // The icon enum travels through the int columns and is cast back before the call.
        const int error = int(lanhe::TMessageIcon::Error), warning = int(lanhe::TMessageIcon::Warning);
        const int none = int(lanhe::TMessageIcon::None);
        // ShowMessage's own icon is none, with the application's caption; an explicit Error
        // becomes Critical.
        QTest::newRow("plain message") << "message" << -1 << "岚禾账通" << int(QMessageBox::NoIcon) << ok << ok << false;
        QTest::newRow("error message") << "message" << error << "岚禾账通" << int(QMessageBox::Critical) << ok << ok << false;
        // Inform shows the caller's title, with Information as its default icon.
        QTest::newRow("notice") << "inform" << -1 << "提示" << int(QMessageBox::Information) << ok << ok << false;
        QTest::newRow("notice, no icon") << "inform" << none << "提示" << int(QMessageBox::NoIcon) << ok << ok << false;
        QTest::newRow("warning") << "inform" << warning << "软件提示" << int(QMessageBox::Warning) << ok << ok << false;
        // Ask shows Yes and No under Question by default, and only Yes answers true.
        QTest::newRow("question, Yes") << "ask" << -1 << "询问" << int(QMessageBox::Question) << yesNo << int(QMessageBox::Yes) << true;
        QTest::newRow("question, No") << "ask" << -1 << "询问" << int(QMessageBox::Question) << yesNo << int(QMessageBox::No) << false;
        // An explicit icon on Ask replaces Question, and the caller's title is kept.
        QTest::newRow("question with warning") << "ask" << warning << "提示" << int(QMessageBox::Warning) << yesNo << int(QMessageBox::No) << false;
    }

    void boxes()
    {
        QFETCH(QString, kind);
        QFETCH(int, given);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(bool, answer);

        lanhe::TQtDialogs qtDialogs;
        // Default arguments bind to the static type, so calling through this reference is what
        // applies the interface's defaults.
        lanhe::TUserDialogs& dialogs = qtDialogs;   // callers see the interface and its default icons
        Seen seen;
        answerNextBox(seen, QMessageBox::StandardButton(press));
        bool result = false;
        const QString text = QStringLiteral("用户编号不能为空");
        // When given is -1 this cast value is never passed, because every branch tests given < 0
        // first.
        const auto asked = lanhe::TMessageIcon(given);
        if (kind == QLatin1String("message"))
            given < 0 ? dialogs.ShowMessage(text) : dialogs.ShowMessage(text, asked);
        else if (kind == QLatin1String("inform"))
            given < 0 ? dialogs.Inform(title, text) : dialogs.Inform(title, text, asked);
        else
            result = given < 0 ? dialogs.Ask(title, text) : dialogs.Ask(title, text, asked);

        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, text);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.buttons), buttons);
        // The message and inform rows never set result, so it stays false.
        QCOMPARE(result, answer);
    }

    // A box of a few words is still wide enough for its whole caption in a title bar's bold face,
    // beside the icon and three caption buttons a desktop draws there (up to 46 pixels each).
    void captionShownWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("message") << "message" << "岚禾账通";
        QTest::newRow("notice") << "inform" << "提示";
        QTest::newRow("question") << "ask" << "询问";
        QTest::newRow("long caption") << "inform" << "岳川软件提示";
    }

    void captionShownWhole()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        lanhe::TQtDialogs dialogs;
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            // The first button is enough to close a box that is only measured.
            box->buttons().constFirst()->click();
        });
        const QString text = QStringLiteral("完成");
        if (kind == QLatin1String("message"))
            dialogs.ShowMessage(text, lanhe::TMessageIcon::None);
        else if (kind == QLatin1String("inform"))
            dialogs.Inform(title, text, lanhe::TMessageIcon::Information);
        else
            dialogs.Ask(title, text, lanhe::TMessageIcon::Question);
        // A bold title-bar font stands in for the desktop's caption face; for example, a caption
        // 60 pixels wide needs 60 + 138 = 198 pixels.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int needed = QFontMetrics(font).horizontalAdvance(title) + 3 * 46;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px wide, %2 px needed").arg(width).arg(needed)));
    }

    // Qt's own texts in Chinese whatever the desktop's language (the tests run with an English one).
    void chineseButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("OK") << int(QMessageBox::Ok) << "确定";
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "取消";
        QTest::newRow("Yes") << int(QMessageBox::Yes) << "是(Y)";
        QTest::newRow("No") << int(QMessageBox::No) << "否(N)";
    }

    void chineseButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, caption);
        // Must succeed before the box exists so its buttons are created with the Chinese texts.
        QVERIFY(lanhe::LoadChineseTranslations());
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        // Ampersands are removed so the comparison does not depend on which letter is marked as
        // the shortcut.
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text().remove(QLatin1Char('&')), caption);
    }

    void chineseFileDialog_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << false << "打开(O)";
        QTest::newRow("save") << true << "保存(S)";
    }

    void chineseFileDialog()
    {
        QFETCH(bool, save);
        QFETCH(QString, accept);
        QVERIFY(lanhe::LoadChineseTranslations());
        // A desktop set to English, as the tests run, and a folder of the office's files.
        QTemporaryDir folder;
        // A fixed modification time keeps the date column a constant text.
        const QDateTime modified(QDate(2026, 12, 13), QTime(9, 30));
        // 300 bytes shows the byte form; 3000000 / 1048576 is about 2.86, shown as "2.9 MB".
        const std::pair<const char*, qint64> files[] = {{"小.db", 300}, {"大.db", 3000000}};
        for (const auto& [name, size] : files) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            // Resizing the new empty file extends it to the wanted size.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        // The subfolder gives a third row with a folder's kind.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("备份")));
        QStringList buttons, headers, rows;
        int nameWidth = 0, dateWidth = 0, dateText = 0;
        bool columnsFit = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Only visible buttons count, so buttons hidden in this mode cannot satisfy the
            // checks.
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible())
                    buttons << button->text().remove(QLatin1Char('&'));
            auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(list);
            QAbstractItemModel* model = list->model();
            // Waits, because the dialog's model lists the folder asynchronously and may still be
            // empty on the first look.
            QTRY_COMPARE(model->rowCount(list->rootIndex()), 3);
            for (int row = 0; row < 3; ++row) {
                QStringList cells;
                for (int column = 0; column < 4; ++column)
                    cells << model->index(row, column, list->rootIndex()).data().toString();
                // The folder's own date is today's: only its kind and empty size count.
                if (cells[2] == QStringLiteral("文件夹"))
                    cells[3] = QStringLiteral("-");
                rows << cells.join(u'|');
            }
            // Sorted so the check does not depend on the order the view uses.
            rows.sort();
            QHeaderView* header = list->header();
            for (int column = 0; column < header->count(); ++column)
                headers << model->headerData(column, Qt::Horizontal).toString();
            nameWidth = header->sectionSize(0);
            dateWidth = header->sectionSize(3);
            // The widest date and time of the year in this format, to size the date column
            // against.
            dateText = header->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31 23:59"));
            // The total header length must fit the viewport, or the list would scroll sideways.
            columnsFit = header->length() <= list->viewport()->width();
            // Rejected, so the dialog call returns an empty name.
            dialog->reject();
        });
        lanhe::TQtDialogs dialogs;
        const QString chosen = save ? dialogs.SaveFileName(QStringLiteral("导出"), folder.path(), QStringLiteral("数据库文件 (*.db)"))
                                    : dialogs.OpenFileName(QStringLiteral("打开"), folder.path(), QStringLiteral("数据库文件 (*.db)"));
        QVERIFY(chosen.isEmpty());
        QVERIFY2(buttons.contains(accept) && buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join(u' ')));
        QCOMPARE(headers, (QStringList{"名称", "体积", "类型", "修改日期"}));
        // After sorting in UTF-16 order, 备 < 大 < 小, so row 1 is the 大.db file.
        const QString kind = rows.value(1).section(u'|', 2, 2);   // the desktop's name of the file type
        QCOMPARE(rows, (QStringList{"备份||文件夹|-", "大.db|2.9 MB|" + kind + "|2026-12-13 9:30",
                                    "小.db|300 字节|" + kind + "|2026-12-13 9:30"}));
        // The name column is at least 260 pixels wide.
        QVERIFY(nameWidth >= 260);
        QVERIFY(dateWidth > dateText);
        QVERIFY2(columnsFit, "the columns scroll sideways");
    }

    // The export's save dialog: its file types, the first one preselected, the chosen one
    // reported back, and an existing file taken without a question of its own.
    void fileTypeChosenInTheSaveDialog()
    {
        QTemporaryDir folder;
        // The file already exists, so choosing it tests saving over an existing file.
        const QString existing = folder.filePath(QStringLiteral("月报.csv"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Offered in this order; the dialog must list them the same way.
        const QStringList types = {QStringLiteral("Excel 文档 (*.xls)"), QStringLiteral("Text files (*.txt)"),
                                   QStringLiteral("Comma separated values (*.csv)")};
        QStringList offered;
        QString preselected;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offered = dialog->nameFilters();
            preselected = dialog->selectedNameFilter();
            dialog->selectNameFilter(types[2]);
            dialog->selectFile(existing);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        lanhe::TQtDialogs dialogs;
        // type is 1-based in both directions: 1 preselects types[0], and choosing types[2] reports
        // 3.
        int type = 1;
        const QString chosen = dialogs.SaveFileName(QString(), folder.path(), types, type);
        QCOMPARE(offered, types);
        QCOMPARE(preselected, types[0]);
        QCOMPARE(chosen, existing);
        QCOMPARE(type, 3);
    }
};

// QTEST_MAIN, not the GUI-less form, because the tests open real widgets and modal boxes.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
