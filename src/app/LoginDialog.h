#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormdl; }

// The login dialog, shown once at start: opens the database, lists the operator codes and
// records who logged in (CurrentOperatorCode, CurrentOperatorRights, strjczy, s_jxm).
class TFormdl : public QDialog
{
    Q_OBJECT
public:
    explicit TFormdl(QWidget* parent = nullptr);
    ~TFormdl() override;

    void FormShow();
    void BitBtn1Click();   // 确定: log in
    void BitBtn2Click();   // 退出: end the program

    // Only 确定 and 退出 end the dialog; Escape and the window's close do nothing.
    void reject() override {}

    const std::unique_ptr<Ui::TFormdl> ui;

protected:
    void showEvent(QShowEvent* event) override;
};

// Created by the start-up, shown once by the main window.
extern TFormdl* Formdl;
