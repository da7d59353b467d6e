// Dialogs opened on a screen smaller than they want: sized into the available area, scrolling
// their contents when even their least size is too big, centred on their owner and kept inside
// the screen (the offscreen test screen is 800x600).
#include "common/widgets/ScreenFit.h"

#include <QDialog>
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
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
