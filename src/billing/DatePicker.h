#pragma once
#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui { class TBrDateForm; }

// The date picker behind the ">>>" buttons of date fields: a month calendar that starts on
// today. Only an accepted dialog has chosen a date:
//
//     TBrDateForm picker(this);
//     if (lanhe::ExecModal(picker) == QDialog::Accepted)
//         Edit2->setText(picker.SelectedDate().toString("yyyy-MM-dd"));
class TBrDateForm : public QDialog
{
    Q_OBJECT
public:
    // today: the day the calendar starts on (tests fix it).
    explicit TBrDateForm(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    ~TBrDateForm() override;

    QDate SelectedDate() const;

    void FormShow();
    void CalendarChange();       // year, month and day above the calendar follow its date
    void prioryearClick();       // 上年
    void nextyearClick();        // 下年
    void PrevMonthBtnClick();    // 上月
    void NextMonthBtnClick();    // 下月
    void CalendarDblClick();     // double-click or Enter on a day chooses it
    void cancelBtnClick();       // 关闭

    const std::unique_ptr<Ui::TBrDateForm> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MoveTo(const QDate& date);
};
