/*
 * Builds the base-data page from its form, hands the print-layout group to the operators group,
 * and passes the attach, area-list and enter calls on to the household and operator groups. On
 * each resize it compares the page width with the summed minimum widths of the layout's items to
 * choose between a side-by-side and a stacked layout.
 */
#include "app/PageBaseData.h"
#include "ui_PageBaseData.h"

#include "basedata/HouseholdGroup.h"
#include "admin/PrintLayoutGroup.h"

#include <QBoxLayout>
#include <QStyle>

TPageBaseData::TPageBaseData(QWidget* parent)
    : QWidget(parent), ui(new Ui::TPageBaseData), m_printLayout(new TPrintLayoutGroup(this))
{
    ui->setupUi(this);
    ui->operators->AddPrintLayoutGroup(m_printLayout);
}

TPageBaseData::~TPageBaseData() = default;

void TPageBaseData::AttachData()
{
    ui->households->AttachData();
    ui->operators->AttachData();
}

void TPageBaseData::SetAreaList(const QStringList& areas) { ui->households->SetAreaList(areas); }

int TPageBaseData::SideBySideWidth() const
{
    const QBoxLayout& layout = *ui->layoutPage;
    const QMargins margins = layout.contentsMargins();
    // The width adds both outer margins, one spacing between each pair of items, a scroll bar's
    // width and each item's minimum width. With margins of 9 and 9, spacing 6, a 15-pixel scroll
    // bar and two items of 400 and 300, it is 9+9+6+15+400+300 = 739.
    int width = margins.left() + margins.right() + layout.spacing() * (layout.count() - 1)
                + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < layout.count(); ++i)
        width += layout.itemAt(i)->minimumSize().width();
    return width;
}

void TPageBaseData::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool sideBySide = width() >= SideBySideWidth();
    const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it changes, so a resize that keeps the layout does not set it
    // again.
    if (ui->layoutPage->direction() != direction)
        ui->layoutPage->setDirection(direction);
    // One above the other, the households keep the page's whole height for their list and the
    // operators are a scroll away.
    const QMargins margins = ui->layoutPage->contentsMargins();
    // Side by side, the minimum height goes back to 0, so a switch from the stacked layout does
    // not leave the households taller than the page.
    ui->households->setMinimumHeight(sideBySide ? 0 : height() - margins.top() - margins.bottom());
}

void TPageBaseData::Entered()
{
    ui->households->Entered();
    ui->operators->ShowOperators();
    m_printLayout->LoadFromSettings();
}
