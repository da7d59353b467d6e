/*
 * Runs the page setup dialog: a list of named paper sizes, plus width, height, orientation and
 * margins. Choosing a paper fills in the width and height. Typing a width or height reselects the
 * paper that size matches, or the last, sizeless entry when none does. Edit runs the dialog
 * modally and writes the setup back only when it is accepted.
 */
#include "report/ReportPageSetup.h"

#include "report/ReportLimits.h"
#include "ui_ReportPageSetup.h"

#include <cmath>

namespace lanhe::report {

const std::vector<TPaperSize>& PaperSizes()
{
    // The last entry has no size: choosing it keeps the typed values, and sizeTyped selects it
    // when nothing else matches.
    static const std::vector<TPaperSize> sizes{
        {"A4 (210 x 297)", 210, 297},      {"A4纸三分之一 (241 x 93)", 241, 93}, {"A5 (148 x 210)", 148, 210},
        {"B5 (176 x 250)", 176, 250},      {"A3 (297 x 420)", 297, 420},       {"Letter (216 x 279)", 215.9, 279.4},
        {"自定义", 0, 0},
    };
    return sizes;
}

TPageSetupDialog::TPageSetupDialog(const TPageSetup& setup, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPageSetupDialog>())
{
    ui->setupUi(this);
    // Ranges are set before the values, because a spin box clamps to its range and Qt's default
    // maximum of 99.99 would cut an A4 height of 297.
    for (QDoubleSpinBox* size : {ui->width, ui->height})
        size->setRange(limits::MinPaper, limits::MaxPaper);
    for (QDoubleSpinBox* margin : {ui->left, ui->top, ui->right, ui->bottom})
        margin->setRange(0, limits::MaxMargin);
    for (const TPaperSize& p : PaperSizes())
        ui->paper->addItem(QString::fromUtf8(p.name));
    ui->width->setValue(setup.width);
    ui->height->setValue(setup.height);
    (setup.landscape ? ui->landscape : ui->portrait)->setChecked(true);
    ui->left->setValue(setup.left);
    ui->top->setValue(setup.top);
    ui->right->setValue(setup.right);
    ui->bottom->setValue(setup.bottom);
    // Selects the paper for the starting values; the signals are connected only afterwards, so the
    // setValue calls above trigger nothing.
    sizeTyped();
    // activated fires only on the user's choice, so the setCurrentIndex in sizeTyped does not call
    // paperChosen back.
    connect(ui->paper, &QComboBox::activated, this, &TPageSetupDialog::paperChosen);
    connect(ui->width, &QDoubleSpinBox::valueChanged, this, &TPageSetupDialog::sizeTyped);
    connect(ui->height, &QDoubleSpinBox::valueChanged, this, &TPageSetupDialog::sizeTyped);
}

TPageSetupDialog::~TPageSetupDialog() = default;

void TPageSetupDialog::paperChosen(int index)
{
    const TPaperSize& p = PaperSizes()[size_t(index)];
    if (p.width <= 0)
        return;
    ui->width->setValue(p.width);
    ui->height->setValue(p.height);
}

// The paper box names the paper whose size the width and height now give, else "自定义".
void TPageSetupDialog::sizeTyped()
{
    const auto& sizes = PaperSizes();
    int match = int(sizes.size()) - 1;
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        if (std::abs(sizes[i].width - ui->width->value()) < 0.5 && std::abs(sizes[i].height - ui->height->value()) < 0.5)
            match = int(i);
    ui->paper->setCurrentIndex(match);
}

TPageSetup TPageSetupDialog::Setup() const
{
    TPageSetup s;
    s.width = ui->width->value();
    s.height = ui->height->value();
    s.landscape = ui->landscape->isChecked();
    s.left = ui->left->value();
    s.top = ui->top->value();
    s.right = ui->right->value();
    s.bottom = ui->bottom->value();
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
