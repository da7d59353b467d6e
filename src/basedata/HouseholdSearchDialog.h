#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormkhcxtj; }

// The search of the household list: a number or name and an area; 确定 accepts, 返回 rejects.
class TFormkhcxtj : public QDialog
{
    Q_OBJECT
public:
    explicit TFormkhcxtj(QWidget* parent = nullptr);
    ~TFormkhcxtj() override;

    const std::unique_ptr<Ui::TFormkhcxtj> ui;
};
