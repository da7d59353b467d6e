#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormtyxgd; }

// The lighting and power prices given to every household; 确定 accepts, 返回 rejects.
class TFormtyxgd : public QDialog
{
    Q_OBJECT
public:
    explicit TFormtyxgd(QWidget* parent = nullptr);
    ~TFormtyxgd() override;

    const std::unique_ptr<Ui::TFormtyxgd> ui;
};
