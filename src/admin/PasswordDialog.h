#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormmmxg; }

// Password change of the operator selected in the operator grid (the current row of qzg).
// One instance serves every use, so its fields keep what was typed last time.
class TFormmmxg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormmmxg(QWidget* parent = nullptr);
    ~TFormmmxg() override;

    void BitBtn1Click();   // 确定
    void BitBtn2Click();   // 返回

    const std::unique_ptr<Ui::TFormmmxg> ui;
};

// Created by the start-up and reused.
extern TFormmmxg* Formmmxg;
