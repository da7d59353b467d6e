/*
 * Keeps the print layout radio buttons and the INI value strdydx in step. A button that becomes
 * selected writes its code "1", "3" or "4" and saves the INI file, and LoadFromSettings selects
 * the button for the stored code.
 */
#include "admin/PrintLayoutGroup.h"
#include "ui_PrintLayoutGroup.h"

#include "common/widgets/Guarded.h"
#include "settings/Global.h"

namespace {

void setPrintLayout(const char* value)
{
    GlobalSettings->strdydx = QLatin1String(value);
    GlobalSettings->SaveToIni();
}

// A handler that runs when the button becomes selected, by a click or from code.
template <class Handler>
void onSelected(QRadioButton* button, QObject* context, Handler handler)
{
    // toggled also fires for the button that loses the selection; only the one turning on writes,
    // so one change saves once.
    QObject::connect(button, &QRadioButton::toggled, context, [handler](bool on) {
        if (on)
            lanhe::RunGuarded(handler);
    });
}

} // namespace

TPrintLayoutGroup::TPrintLayoutGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TPrintLayoutGroup)
{
    ui->setupUi(this);
    onSelected(ui->rbdy1, this, [this] { rbdy1Click(); });
    onSelected(ui->rbdy3, this, [this] { rbdy3Click(); });
    onSelected(ui->rbdy4, this, [this] { rbdy4Click(); });
}

TPrintLayoutGroup::~TPrintLayoutGroup() = default;

void TPrintLayoutGroup::LoadFromSettings()
{
    const QString& layout = GlobalSettings->strdydx;
    if (layout == QLatin1String("1")) {
        ui->rbdy1->setChecked(true);
    } else if (layout == QLatin1String("3")) {
        ui->rbdy3->setChecked(true);
    } else if (layout == QLatin1String("2")) {
        // A checked auto-exclusive button cannot be unchecked, so exclusivity is lifted for each
        // button in turn; none turns on, so nothing is written.
        for (QRadioButton* b : {ui->rbdy1, ui->rbdy3, ui->rbdy4}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        ui->rbdy4->setChecked(true);
    }
}

void TPrintLayoutGroup::rbdy1Click() { setPrintLayout("1"); }
void TPrintLayoutGroup::rbdy3Click() { setPrintLayout("3"); }
void TPrintLayoutGroup::rbdy4Click() { setPrintLayout("4"); }
