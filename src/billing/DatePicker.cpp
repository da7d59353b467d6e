/*
 * A modal date picker that opens centred on its screen at a given day. Every year or month step
 * goes through MoveTo, which selects the date and shows its month. Each change of selection
 * rewrites the year, month and day labels through CalendarChange. A double-click or Enter on a day
 * clicks OK and accepts the dialog; cancel rejects it.
 */
#include "billing/DatePicker.h"
#include "ui_DatePicker.h"

#include <QScreen>
#include <QShowEvent>

TBrDateForm::TBrDateForm(QWidget* parent, const QDate& today) : QDialog(parent), ui(new Ui::TBrDateForm)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    adjustSize();
    // adjustSize runs first, so rect() already has the dialog's final size when it is centred.
    move(screen()->availableGeometry().center() - rect().center());

    connect(ui->Calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarChange(); });
    // The calendar reports a double-click on a day and Enter alike as activation.
    connect(ui->Calendar, &QCalendarWidget::activated, this, [this] { CalendarDblClick(); });
    connect(ui->prioryear, &QToolButton::clicked, this, [this] { prioryearClick(); });
    connect(ui->nextyear, &QToolButton::clicked, this, [this] { nextyearClick(); });
    connect(ui->PrevMonthBtn, &QToolButton::clicked, this, [this] { PrevMonthBtnClick(); });
    connect(ui->NextMonthBtn, &QToolButton::clicked, this, [this] { NextMonthBtnClick(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelBtn, &QPushButton::clicked, this, [this] { cancelBtnClick(); });

    MoveTo(today);
    // Called directly so the labels show the starting date even when selecting it emits no
    // selectionChanged.
    CalendarChange();
}

TBrDateForm::~TBrDateForm() = default;

QDate TBrDateForm::SelectedDate() const { return ui->Calendar->selectedDate(); }

void TBrDateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus moves to the calendar only on a show the program asked for, not on one from the window
    // system.
    if (!event->spontaneous())
        FormShow();
}

void TBrDateForm::FormShow() { ui->Calendar->setFocus(); }

void TBrDateForm::CalendarChange()
{
    const QDate date = SelectedDate();
    ui->nf->setText(QString::number(date.year()));
    ui->yf->setText(QString::number(date.month()));
    ui->rq->setText(QString::number(date.day()));
}

// A step to a month without the day (29 February in another year, 31 in a shorter month)
// lands on the last day of that month.
void TBrDateForm::prioryearClick() { MoveTo(SelectedDate().addYears(-1)); }

void TBrDateForm::nextyearClick() { MoveTo(SelectedDate().addYears(1)); }

void TBrDateForm::PrevMonthBtnClick() { MoveTo(SelectedDate().addMonths(-1)); }

void TBrDateForm::NextMonthBtnClick() { MoveTo(SelectedDate().addMonths(1)); }

// Goes through the OK button, so choosing a day ends the dialog exactly as OK does, through
// accept().
void TBrDateForm::CalendarDblClick() { ui->OKBtn->click(); }

void TBrDateForm::cancelBtnClick() { reject(); }

void TBrDateForm::MoveTo(const QDate& date)
{
    ui->Calendar->setSelectedDate(date);
    // Turning the page keeps the shown month with the date; for example, 2024-01-31 stepped back a
    // month shows December 2023.
    ui->Calendar->setCurrentPage(date.year(), date.month());
}
