#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPrintLayoutGroup; }

// The bill print layout (INI key strdydx): one third of an A4 sheet, or a whole sheet with two
// identical or three different bills. Each choice is written to the INI file at once.
class TPrintLayoutGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TPrintLayoutGroup(QWidget* parent = nullptr);
    ~TPrintLayoutGroup() override;

    // Shows the stored layout. A button that becomes selected writes its value back, as a click
    // would; "2" (not offered here) shows no button selected.
    void LoadFromSettings();

    void rbdy1Click();
    void rbdy3Click();
    void rbdy4Click();

private:
    const std::unique_ptr<Ui::TPrintLayoutGroup> ui;
};
