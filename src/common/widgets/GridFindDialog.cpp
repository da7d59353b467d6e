/*
 * Fills the find dialog from the last search and lets the operator change it. Each click of the
 * find button hands the current settings to the grid's FindNext, run guarded, so an error is shown
 * and the dialog stays open.
 */
#include "common/widgets/GridFindDialog.h"
#include "ui_GridFindDialog.h"

#include "common/widgets/Guarded.h"
#include "common/widgets/ResultGrid.h"

TGridFindDialog::TGridFindDialog(TResultGrid& grid, const TGridFind& last, QWidget* parent)
    : QDialog(parent), ui(new Ui::TGridFindDialog), m_grid(grid)
{
    ui->setupUi(this);
    // The item data holds the grid column, and -1 stands for all columns, as TGridFind::column
    // expects.
    ui->FindColumn->addItem(QStringLiteral("所有列"), -1);
    for (const int column : grid.ShownDataColumns())
        ui->FindColumn->addItem(grid.model()->headerData(column, Qt::Horizontal).toString(), column);
    ui->FindText->setText(last.text);
    ui->FindText->selectAll();
    // A last column that is no longer shown makes findData give -1, which falls back to the first
    // item, 所有列.
    ui->FindColumn->setCurrentIndex(std::max(0, ui->FindColumn->findData(last.column)));
    ui->WholeCell->setChecked(last.wholeCell);
    ui->MatchCase->setChecked(last.matchCase);
    (last.down ? ui->Down : ui->Up)->setChecked(true);
    // The find button is enabled only while there is text to look for, since FindGridCell finds
    // nothing for an empty text.
    ui->FindNext->setEnabled(!last.text.isEmpty());
    connect(ui->FindText, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui->FindNext->setEnabled(!text.isEmpty()); });
    lanhe::ConnectGuarded(ui->FindNext, &QAbstractButton::clicked, this, [this] { m_grid.FindNext(Request()); });
    connect(ui->Close, &QAbstractButton::clicked, this, &QDialog::reject);
}

TGridFindDialog::~TGridFindDialog() = default;

// The settings are read afresh on each click, so changes made between clicks apply to the next
// search.
TGridFind TGridFindDialog::Request() const
{
    TGridFind find;
    find.text = ui->FindText->text();
    find.column = ui->FindColumn->currentData().toInt();
    find.wholeCell = ui->WholeCell->isChecked();
    find.matchCase = ui->MatchCase->isChecked();
    find.down = ui->Down->isChecked();
    return find;
}
