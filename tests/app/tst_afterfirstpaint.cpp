// Work left for after a window's first paint: done once, after that paint, and never for a window
// that goes before it is painted.
#include "app/AfterFirstPaint.h"

#include <QTest>
#include <QWidget>

namespace {
class TCountedWindow final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

class TestAfterFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheFirstPaint()
    {
        TCountedWindow window;
        QList<int> paintsAtRun;
        new lanhe::TAfterFirstPaint(window, [&] { paintsAtRun << window.paints; });
        QCoreApplication::processEvents();
        QCOMPARE(paintsAtRun, QList<int>());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(paintsAtRun.size(), 1);
        QVERIFY(paintsAtRun.front() >= 1);
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(paintsAtRun.size(), 1);
    }

    void nothingForAWindowNeverPainted()
    {
        int runs = 0;
        {
            TCountedWindow window;
            new lanhe::TAfterFirstPaint(window, [&] { ++runs; });
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestAfterFirstPaint)
#include "tst_afterfirstpaint.moc"
