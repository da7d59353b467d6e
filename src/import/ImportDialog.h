#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormdrsdjl; }

// 批量导入交费记录: imports payment records from a workbook, deletes one import, and shows,
// exports and clears the list of rows skipped as duplicates (x_chjlb through qch).
class TFormdrsdjl : public QDialog
{
    Q_OBJECT
public:
    explicit TFormdrsdjl(QWidget* parent = nullptr);
    ~TFormdrsdjl() override;

    void FormShow();
    void FormClose();
    void SkinButton1Click();   // 导入交费记录
    void SkinButton6Click();   // 删除导入的交费记录
    void SkinButton5Click();   // 返回
    void SkinButton3Click();   // 导出Excel
    void SkinButton4Click();   // 清空相同记录
    void Label1Click();        // 交费记录导入格式: the template folder

    const std::unique_ptr<Ui::TFormdrsdjl> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};
