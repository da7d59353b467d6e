#pragma once
#include "common/Rights.h"

#include <QWidget>
#include <memory>

namespace Ui { class TRightsGroup; }

// The six rights check boxes cqx1 ... cqx6 in their group, as the operator group and the
// rights dialog both show them.
class TRightsGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TRightsGroup(QWidget* parent = nullptr);
    ~TRightsGroup() override;

    lanhe::TRightTicks Ticks() const;
    void SetTicks(const lanhe::TRightTicks& ticks);
    bool AnyTicked() const;

    const std::unique_ptr<Ui::TRightsGroup> ui;
};
