// The desktop message boxes: caption, icon and buttons of each kind, and the answer of a question.
#include "common/widgets/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
        QTimer::singleShot(0, [&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            box->button(press)->click();
        });
    }

private slots:
    void boxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("answer");

        const int ok = QMessageBox::Ok, yesNo = QMessageBox::Yes | QMessageBox::No;
        QTest::newRow("plain message") << "message" << "岚禾账通" << int(QMessageBox::NoIcon) << ok << ok << false;
        QTest::newRow("notice") << "inform" << "提示" << int(QMessageBox::Information) << ok << ok << false;
        QTest::newRow("question, Yes") << "ask" << "询问" << int(QMessageBox::Question) << yesNo << int(QMessageBox::Yes) << true;
        QTest::newRow("question, No") << "ask" << "询问" << int(QMessageBox::Question) << yesNo << int(QMessageBox::No) << false;
    }

    void boxes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(bool, answer);

        lanhe::TQtDialogs dialogs;
        Seen seen;
        answerNextBox(seen, QMessageBox::StandardButton(press));
        bool result = false;
        if (kind == QLatin1String("message"))
            dialogs.ShowMessage(QStringLiteral("用户编号不能为空"));
        else if (kind == QLatin1String("inform"))
            dialogs.Inform(title, QStringLiteral("用户编号不能为空"));
        else
            result = dialogs.Ask(title, QStringLiteral("用户编号不能为空"));

        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QStringLiteral("用户编号不能为空"));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(int(seen.buttons), buttons);
        QCOMPARE(result, answer);
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
