#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormxgqx; }

// Shows the rights of one operator as ticks; 确定 accepts, 返回 rejects.
class TFormxgqx : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxgqx(QWidget* parent = nullptr);
    ~TFormxgqx() override;

    const std::unique_ptr<Ui::TFormxgqx> ui;
};
