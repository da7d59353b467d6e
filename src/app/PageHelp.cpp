/*
 * Builds the help page from its form and exposes the options group and three buttons for the main
 * window to connect. Attaching data and entering the page are passed on to the word-lists group,
 * and entering also loads the options.
 */
#include "app/PageHelp.h"
#include "ui_PageHelp.h"

#include "admin/OptionsGroup.h"
#include "basedata/WordListsGroup.h"

TPageHelp::TPageHelp(QWidget* parent) : QWidget(parent), ui(new Ui::TPageHelp)
{
    ui->setupUi(this);
}

TPageHelp::~TPageHelp() = default;

TOptionsGroup* TPageHelp::Options() const { return ui->options; }
QAbstractButton* TPageHelp::SpeedButton36() const { return ui->SpeedButton36; }
QAbstractButton* TPageHelp::BitBtn13() const { return ui->BitBtn13; }
QAbstractButton* TPageHelp::SpeedButton1() const { return ui->SpeedButton1; }

void TPageHelp::AttachData() { ui->wordLists->AttachData(); }

void TPageHelp::Entered()
{
    ui->wordLists->Entered();
    ui->options->LoadOptions();
}
