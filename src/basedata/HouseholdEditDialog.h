#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormxgzhxx; }

// The change of one household: its fields, filled and read by the household group; 确定 accepts, 返回 rejects.
class TFormxgzhxx : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxgzhxx(QWidget* parent = nullptr);
    ~TFormxgzhxx() override;

    const std::unique_ptr<Ui::TFormxgzhxx> ui;
};
