/*
 * Converts between the check boxes cqx1 to cqx6 and a TRightTicks value, box i matching element i.
 */
#include "admin/RightsGroup.h"
#include "ui_RightsGroup.h"

#include <algorithm>

TRightsGroup::TRightsGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TRightsGroup) { ui->setupUi(this); }

TRightsGroup::~TRightsGroup() = default;

lanhe::TRightTicks TRightsGroup::Ticks() const
{
    return {ui->cqx1->isChecked(), ui->cqx2->isChecked(), ui->cqx3->isChecked(),
            ui->cqx4->isChecked(), ui->cqx5->isChecked(), ui->cqx6->isChecked()};
}

void TRightsGroup::SetTicks(const lanhe::TRightTicks& ticks)
{
    QCheckBox* boxes[] = {ui->cqx1, ui->cqx2, ui->cqx3, ui->cqx4, ui->cqx5, ui->cqx6};
    // ticks.size() bounds the loop, so TRightTicks must not hold more entries than the six in
    // boxes.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        boxes[i]->setChecked(ticks[i]);
}

bool TRightsGroup::AnyTicked() const
{
    const auto t = Ticks();
    return std::any_of(t.begin(), t.end(), [](bool b) { return b; });
}
