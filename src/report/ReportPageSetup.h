#pragma once
#include "report/ReportTemplate.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TPageSetupDialog;
}

namespace lanhe::report {

// Paper, orientation and margins of a template; shared by the preview and the designer.
class TPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TPageSetupDialog(const TPageSetup& setup, QWidget* parent = nullptr);
    ~TPageSetupDialog() override;
    TPageSetup Setup() const;

    // Opens the dialog; true with the new setup when the operator confirms.
    static bool Edit(TPageSetup& setup, QWidget* parent);

private:
    void paperChosen(int index);
    void sizeTyped();

    std::unique_ptr<Ui::TPageSetupDialog> ui;
};

struct TPaperSize
{
    const char* name;
    double width, height;
};
// The papers offered by name; the last entry is the custom size.
const std::vector<TPaperSize>& PaperSizes();

} // namespace lanhe::report
