// An error a handler does not catch ends only that action and is shown in the plain message box
// with the error icon.
#include "common/widgets/Guarded.h"
#include "data/dbware.h"

#include "ScriptedDialogs.h"

#include <QPushButton>
#include <QTest>

// Clicks a real button wired through ConnectGuarded while a ScriptedDialogs is in scope, then
// reads the boxes it recorded.
class TestGuarded : public QObject
{
    Q_OBJECT

private slots:
    void errorsAreShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Kind 0 throws TDbError, 1 throws std::runtime_error and 2 throws nothing; the empty
        // message marks the row where the handler runs to its end.
        QTest::newRow("database") << 0 << "no such table: x_abc";
        QTest::newRow("standard") << 1 << "转换失败";
        QTest::newRow("none") << 2 << "";
    }

    void errorsAreShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        QPushButton button;
        bool after = false;
        lanhe::ConnectGuarded(&button, &QPushButton::clicked, &button, [&] {
            if (kind == 0)
                throw TDbError(message.toStdString());
            if (kind == 1)
                throw std::runtime_error(message.toStdString());
            // Reached only when nothing was thrown, so it shows a throw skipped the rest of the
            // handler.
            after = true;
        });
        button.click();
        QCOMPARE(after, message.isEmpty());
        // An error gives exactly one box whose text is the error's message unchanged; a clean run
        // gives none.
        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            // Checked only when a box is expected, since front() needs a recorded box.
            QCOMPARE(dialogs.shown.front().title, QStringLiteral("岚禾账通"));
            QCOMPARE(dialogs.shown.front().icon, lanhe::TMessageIcon::Error);
        }
    }
};

QTEST_MAIN(TestGuarded)
#include "tst_guarded.moc"
