#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("岚禾账通"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("岚禾账通"));
    w.show();
    return app.exec();
}
