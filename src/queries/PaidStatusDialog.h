#pragma once
#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui { class TFormdyzt; }

// "收费状态更改": the new paid status of the chosen bills and their payment date. The caller
// presets the status; the date starts on today.
class TFormdyzt : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrYes = 6;   // 确定
    static constexpr int mrNo = 7;    // 返回

    // today: the date the dialog starts on (tests fix it).
    explicit TFormdyzt(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    ~TFormdyzt() override;

    void FormShow();
    void BitBtn3Click();   // >>> date picker

    const std::unique_ptr<Ui::TFormdyzt> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate m_today;
};
