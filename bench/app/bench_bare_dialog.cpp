// The yardstick: a Qt program that shows one empty dialog and ends as soon as it is painted,
// the same way the program ends under LANHE_BENCH_EXIT_AT_LOGIN=1.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <cstdlib>

namespace {
class ExitWhenPainted final : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return false;
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    ExitWhenPainted exitWhenPainted;
    dialog.installEventFilter(&exitWhenPainted);
    dialog.show();
    return app.exec();
}
