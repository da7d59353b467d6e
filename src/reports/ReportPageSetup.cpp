/*
 * Offers the modal dialog for paper size, orientation and margins. The paper list and the width
 * and height boxes follow each other: choosing a named paper fills in the sizes, and typing sizes
 * selects the matching paper or the last, custom entry. Edit runs the dialog and copies the result
 * back only on OK.
 */
#include "reports/ReportPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <cmath>

namespace lanhe::report {

// The last entry, with size 0, stands for a custom size; paperChosen and sizeTyped depend on it
// being last.
const std::vector<TPaperSize>& PaperSizes()
{
    static const std::vector<TPaperSize> sizes{
        {"A4 (210 x 297)", 210, 297},      {"A4纸三分之一 (241 x 93)", 241, 93}, {"A5 (148 x 210)", 148, 210},
        {"B5 (176 x 250)", 176, 250},      {"A3 (297 x 420)", 297, 420},       {"Letter (216 x 279)", 215.9, 279.4},
        {"自定义", 0, 0},
    };
    return sizes;
}

TPageSetupDialog::TPageSetupDialog(const TPageSetup& setup, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(this);
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const TPaperSize& p : PaperSizes())
        m_paper->addItem(QString::fromUtf8(p.name));
    // The value is set after the range, so an initial value outside 0..max is clamped.
    auto spin = [this](double value, double max) {
        auto* s = new QDoubleSpinBox(this);
        s->setRange(0, max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(value);
        return s;
    };
    m_width = spin(setup.width, 2000);
    m_height = spin(setup.height, 2000);
    // Raising the minimum afterwards lifts any initial size below 10 mm to 10.
    m_width->setMinimum(10);
    m_height->setMinimum(10);
    m_portrait = new QRadioButton(QStringLiteral("纵向"), this);
    m_landscape = new QRadioButton(QStringLiteral("横向"), this);
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    form->addRow(QStringLiteral("纸张"), m_paper);
    form->addRow(QStringLiteral("宽度"), m_width);
    form->addRow(QStringLiteral("高度"), m_height);
    form->addRow(QStringLiteral("方向"), orientation);
    const double margins[4] = {setup.left, setup.top, setup.right, setup.bottom};
    const char* captions[4] = {"左边距", "上边距", "右边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(margins[i], 200);
        form->addRow(QString::fromUtf8(captions[i]), m_margins[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once before the signals are connected, so the combo starts on the entry that matches
    // the initial size.
    sizeTyped();
    // activated fires only on a user's choice, so sizeTyped's setCurrentIndex does not call
    // paperChosen back.
    connect(m_paper, &QComboBox::activated, this, &TPageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &TPageSetupDialog::sizeTyped);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &TPageSetupDialog::sizeTyped);
}

void TPageSetupDialog::paperChosen(int index)
{
    const TPaperSize& p = PaperSizes()[size_t(index)];
    // The custom entry leaves the typed sizes as they are.
    if (p.width <= 0)
        return;
    // Each setValue fires sizeTyped. Going from A4 to A5, width 148 with height 297 matches
    // nothing, so the combo shows custom for a moment; height 210 then selects A5.
    m_width->setValue(p.width);
    m_height->setValue(p.height);
}

void TPageSetupDialog::sizeTyped()
{
    const auto& sizes = PaperSizes();
    int match = int(sizes.size()) - 1;
    // Both sides must lie within 0.5 mm, compared in portrait whatever the orientation, so 216 by
    // 279 matches Letter. A later match overrides an earlier one.
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        if (std::abs(sizes[i].width - m_width->value()) < 0.5 && std::abs(sizes[i].height - m_height->value()) < 0.5)
            match = int(i);
    m_paper->setCurrentIndex(match);
}

// Width and height are returned as typed; landscape is only a flag.
TPageSetup TPageSetupDialog::Setup() const
{
    TPageSetup s;
    s.width = m_width->value();
    s.height = m_height->value();
    s.landscape = m_landscape->isChecked();
    s.left = m_margins[0]->value();
    s.top = m_margins[1]->value();
    s.right = m_margins[2]->value();
    s.bottom = m_margins[3]->value();
    return s;
}

bool TPageSetupDialog::Edit(TPageSetup& setup, QWidget* parent)
{
    TPageSetupDialog dialog(setup, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup = dialog.Setup();
    return true;
}

} // namespace lanhe::report
