#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPageAreas; }

// Page "小区名称设置/打印抄表单": estate areas and the meter-reading sheets.
class TPageAreas : public QWidget
{
    Q_OBJECT
public:
    explicit TPageAreas(QWidget* parent = nullptr);
    ~TPageAreas() override;

    // On entering the page: the area list is read again.
    void Entered();

private:
    const std::unique_ptr<Ui::TPageAreas> ui;
};
