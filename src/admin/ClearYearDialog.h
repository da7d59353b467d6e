#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormqcsj; }

// 清除数据窗体: deletes the bills of one year, or of one month of a year, with their lines.
class TFormqcsj : public QDialog
{
    Q_OBJECT
public:
    explicit TFormqcsj(QWidget* parent = nullptr);
    ~TFormqcsj() override;

    void rbb1Click();
    void rbb2Click();
    void BitBtn1Click();   // 确定
    void BitBtn2Click();   // 返回

    const std::unique_ptr<Ui::TFormqcsj> ui;
};
