#pragma once
// The main window as the program starts it: a temporary program folder with its settings file,
// the main window over a fresh database, the login and password forms and scripted dialogs.
// stop() takes them down in the reverse order, so no global is left pointing at a freed form.
#include "app/LoginDialog.h"
#include "admin/PasswordDialog.h"
#include "app/MainWindow.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

struct MainWindowFixture
{
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TestSettings> settings;
    std::unique_ptr<TFormmain> main;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TFormmmxg> mmxg;
    std::unique_ptr<TFormdl> dl;
    std::unique_ptr<ScriptedDialogs> dialogs;

    QString ini() const { return folder->file(QStringLiteral("lanhe.ini")); }

    // configure sees the settings before the main window reads them.
    void start(const std::function<void(TGlobal&)>& configure = {})
    {
        folder = std::make_unique<TestFolder>();
        settings = std::make_unique<TestSettings>(*folder);
        if (configure)
            configure(*settings);
        main = std::make_unique<TFormmain>();
        db = std::make_unique<TestDatabase>();
        mmxg = std::make_unique<TFormmmxg>(main.get());
        Formmmxg = mmxg.get();
        dl = std::make_unique<TFormdl>(main.get());
        Formdl = dl.get();
        dialogs = std::make_unique<ScriptedDialogs>();
    }

    // The main window shown, the administrator logging in with code 913 and password 1; on the
    // screen when visible, for tests that type.
    void showAfterLogin(bool visible = false)
    {
        lanhe::SetModalRunner([](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("913"));
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
            d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return d.result();
        });
        if (visible)
            main->show();
        else
            main->FormShow();
        lanhe::SetModalRunner({});
    }

    void stop()
    {
        lanhe::SetModalRunner({});
        dialogs.reset();
        Formdl = nullptr;
        dl.reset();
        Formmmxg = nullptr;
        mmxg.reset();
        db.reset();
        main.reset();
        settings.reset();
        folder.reset();
    }
};
