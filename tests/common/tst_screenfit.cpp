// Dialogs opened on a screen smaller than they want: sized into the available area, scrolling
// their contents when even their least size is too big, centred on their owner and kept inside
// the screen (the offscreen test screen is 800x600). A field too narrow for its amount shows the
// amount's first places.
#include "common/widgets/FieldWidth.h"
#include "common/widgets/ScreenFit.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

class TestScreenFit : public QObject
{
    Q_OBJECT

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void sizedIntoTheScreen_data()
    {
        QTest::addColumn<QSize>("least");   // the least size of the dialog's contents
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits") << QSize(400, 300) << false;
        QTest::newRow("too wide") << QSize(1036, 300) << true;
        QTest::newRow("too high") << QSize(300, 900) << true;
    }

    void sizedIntoTheScreen()
    {
        QFETCH(QSize, least);
        QFETCH(bool, scrolls);
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The main window's frame exactly covers the available area, as when maximised.
        main.setGeometry(available() - main.windowHandle()->frameMargins());
        lanhe::TDialogScreenFit fit(&main);
        QDialog dialog;
        auto* contents = new QWidget;
        contents->setMinimumSize(least);
        (new QVBoxLayout(&dialog))->addWidget(contents);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(available().contains(dialog.frameGeometry()));
        QCOMPARE(dialog.findChild<QScrollArea*>() != nullptr, scrolls);
        QCOMPARE(contents->size().expandedTo(least), contents->size());
        if (!scrolls)
            QCOMPARE(dialog.size(), dialog.minimumSizeHint());
        QCOMPARE(dialog.frameGeometry().center(), main.frameGeometry().center());
    }

    // An owner near the screen's edge: the dialog moves in as far as it must and no further.
    void keptInsideTheScreen()
    {
        QWidget owner;
        owner.setGeometry(available().right() - 150, available().top() + 100, 200, 200);
        owner.show();
        QDialog dialog(&owner);
        dialog.resize(300, 200);
        lanhe::FitOnScreen(&dialog, &owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect frame = dialog.frameGeometry();
        QCOMPARE(frame.right(), available().right());
        QCOMPARE(frame.center().y(), owner.frameGeometry().center().y());
    }

    // The capitals of 12,345,678.91 in a field too narrow for them, written once, written again
    // unchanged, and written after the operator has moved through the field.
    void narrowReadOnlyFieldShowsTheStart_data()
    {
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("visitedFirst");
        QTest::newRow("one write") << 1 << false;
        QTest::newRow("the same text again") << 2 << false;
        QTest::newRow("after the operator moved through it") << 1 << true;
    }

    void narrowReadOnlyFieldShowsTheStart()
    {
        QFETCH(int, writes);
        QFETCH(bool, visitedFirst);
        const QString capitals = QStringLiteral("壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角壹分");
        QWidget window;
        auto* field = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        field->setReadOnly(true);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(capitals) / 2);
        lanhe::ShowFromStart(*field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        if (visitedFirst) {
            field->setText(capitals);
            field->setFocus();
            field->setCursorPosition(12);
            QCOMPARE(field->cursorPosition(), 12);   // the operator reads on where he likes
            other->setFocus();
        }
        for (int i = 0; i < writes; ++i)
            field->setText(capitals);
        QCOMPARE(field->cursorPosition(), 0);
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
