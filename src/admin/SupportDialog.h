#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormzxbz; }

// How to reach the supplier for support; the values come from the shipped lanhe.conf.
class TFormzxbz : public QDialog
{
    Q_OBJECT
public:
    explicit TFormzxbz(QWidget* parent = nullptr);
    ~TFormzxbz() override;

    void BitBtn3Click();   // 返回

    const std::unique_ptr<Ui::TFormzxbz> ui;
};
