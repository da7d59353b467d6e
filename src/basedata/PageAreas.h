#pragma once
#include <QWidget>
#include <memory>

class TAreaGroup;
namespace Ui { class TPageAreas; }
namespace lanhe::report { class TReport; }

// Page "小区名称设置/打印抄表单": estate areas and the meter-reading sheets.
class TPageAreas : public QWidget
{
    Q_OBJECT
public:
    explicit TPageAreas(QWidget* parent = nullptr);
    ~TPageAreas() override;

    // Connects the grids to the data module's queries (the data module comes after the windows).
    void AttachData();
    // On entering the page: the area list is read again.
    void Entered();
    // The estate areas; the main window refreshes the other pages' area lists on its signals.
    TAreaGroup* Areas() const;

    // The main window's report component, on which the sheets are shown and designed.
    void SetReport(lanhe::report::TReport* report) { m_report = report; }
    void BitBtn56Click();   // 打印抄表单
    void BitBtn57Click();   // 抄表单设计

private:
    const std::unique_ptr<Ui::TPageAreas> ui;
    lanhe::report::TReport* m_report = nullptr;
};
