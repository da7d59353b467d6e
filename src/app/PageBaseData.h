#pragma once
#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui { class TPageBaseData; }
class TPrintLayoutGroup;

// Page "基础数据管理": households, operators and their rights, the bill print layout. The
// operators stand beside the households where the page is wide enough for both, else below
// them, so the page never scrolls sideways (a small screen scrolls it down instead).
class TPageBaseData : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBaseData(QWidget* parent = nullptr);
    ~TPageBaseData() override;

    // Connects the grids to the data module's queries (the data module comes after the windows).
    void AttachData();
    // On entering the page: households and operators read again, the print layout shown.
    void Entered();
    // The areas offered by the household's area field.
    void SetAreaList(const QStringList& areas);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least width that holds the groups side by side, a scroll bar beside them included.
    int SideBySideWidth() const;

    const std::unique_ptr<Ui::TPageBaseData> ui;
    TPrintLayoutGroup* m_printLayout;
};
