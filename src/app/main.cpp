// Start-up: settings before any window, then the main window, the data module, the password
// dialog and the login dialog; the main window's first showing runs the login.
#include "app/AfterFirstPaint.h"
#include "app/LockWaitCursor.h"
#include "app/LoginDialog.h"
#include "admin/PasswordDialog.h"
#include "app/MainWindow.h"
#include "common/widgets/ChineseTranslations.h"
#include "common/widgets/QtDialogs.h"
#include "data/DatabaseCopy.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace {

// A family that has the Chinese characters, so no text shows as boxes.
void useChineseFont()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "AR PL UMing CN", "AR PL UMing TW"}) {
        if (installed.contains(QLatin1String(family))) {
            QFont font{QString::fromLatin1(family)};
            font.setPointSize(10);
            QApplication::setFont(font);
            return;
        }
    }
}

// Start-up timing: with LANHE_BENCH_EXIT_AT_LOGIN=1 in the environment the program ends as soon
// as the login dialog has been painted, printing the milliseconds since start (bench/app).
// It watches from the application, ahead of the dialog's own watchers, so work they leave for
// after the first paint is not counted.
class ExitWhenShown final : public QObject
{
public:
    ExitWhenShown(const QElapsedTimer& clock, const QObject& dialog) : m_clock(clock), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, [this] {
                std::printf("login shown after %lld ms\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    const QObject& m_dialog;
    bool m_done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The font configuration, dozens of small files to read, is loaded on a second core while the
    // connection to the display is made; the fonts are first needed right after.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    fontConfiguration.join();
    useChineseFont();
    lanhe::LoadChineseTranslations();
    lanhe::TQtDialogs dialogs;
    lanhe::SetDialogs(&dialogs);
    lanhe::TakeProgramFolderFromEnvironment();

    auto settings = std::make_unique<TGlobal>();
    GlobalSettings = settings.get();
    QApplication::setApplicationName(QStringLiteral("岚禾账通"));

    TFormmain formmain;
    Formmain = &formmain;
    Tdbhouse data;
    dbhouse = &data;
    Tdbhouse::SetLockWaitHook(lanhe::ShowLockWaitCursor);
    TFormmmxg formmmxg(&formmain);
    Formmmxg = &formmmxg;
    TFormdl formdl(&formmain);
    Formdl = &formdl;

    // Copies left behind by an instance that was stopped in the middle of a backup, restore or
    // exit copy, cleared while the operator reads the login: a backup folder on a slow share does
    // not hold the login up, and nothing can back up or restore before the login. Only the folders
    // such a copy was written into are looked at.
    new lanhe::TAfterFirstPaint(formdl, [] { lanhe::RemoveStaleCopies(lanhe::CopyFolders(), QDateTime::currentDateTime()); });

    ExitWhenShown benchExit(sinceStart, formdl);
    if (qEnvironmentVariable("LANHE_BENCH_EXIT_AT_LOGIN") == QLatin1String("1"))
        app.installEventFilter(&benchExit);

    // Shown from inside the message loop, so that ending the program from the login ends the loop.
    QTimer::singleShot(0, &formmain, [&formmain] { formmain.show(); });
    const int result = app.exec();

    // The settings are written once more before the windows and the data module go.
    GlobalSettings = nullptr;
    settings.reset();
    return result;
}
