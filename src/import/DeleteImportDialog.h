#pragma once
#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui { class TFormdelts; }

// 选择删除数据的导入日期: the import date, year and month of the import to delete. Accepted
// ("确定删除") means the operator confirmed; the caller deletes.
class TFormdelts : public QDialog
{
    Q_OBJECT
public:
    // today: the date the fields start on (tests fix it).
    explicit TFormdelts(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    ~TFormdelts() override;

    void FormShow();
    void BitBtn2Click();   // >>> date picker
    void BitBtn1Click();   // 确定删除
    void BitBtn3Click();   // 取消

    const std::unique_ptr<Ui::TFormdelts> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDate m_today;
};
