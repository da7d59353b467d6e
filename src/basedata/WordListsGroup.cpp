/*
 * A widget that pairs an entry field with a grid for each of the two word lists. The constructor
 * names each grid's single column and wires the four buttons through ConnectGuarded. AttachData
 * must run before the grids can show anything, and Entered reads both lists again. Saves and
 * deletes go through the WordLists functions, and the list is then reopened so that its grid shows
 * the change.
 */
#include "basedata/WordListsGroup.h"
#include "ui_WordListsGroup.h"

#include "basedata/WordLists.h"
#include "common/widgets/Guarded.h"
#include "data/dbware.h"

namespace {

using lanhe::TWordList;

// An empty field stores nothing; the list is read again in any case.
void SaveTyped(TWordList list, QLineEdit& field)
{
    // The field is cleared only after SaveWord returns, so a save that throws leaves the typed
    // text in place.
    if (!field.text().isEmpty()) {
        lanhe::SaveWord(list, field.text());
        field.clear();
    }
    lanhe::OpenWordList(list);
}

// Removes the current row without asking.
void DeleteCurrent(TWordList list, TQuery& query)
{
    // A closed or empty query has no current row, so nothing is deleted.
    if (!query.Active() || query.IsEmpty())
        return;
    // The key has to be read here, because OpenWordList closes and reopens this same query.
    lanhe::DeleteWord(list, query.AsInteger(QStringLiteral("iid")));
    lanhe::OpenWordList(list);
}

} // namespace

TWordListsGroup::TWordListsGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TWordListsGroup)
{
    ui->setupUi(this);
    ui->DBGrid5->SetColumns({{QStringLiteral("kxnr"), QStringLiteral("款项内容")}});
    ui->DBGrid6->SetColumns({{QStringLiteral("kxlb"), QStringLiteral("备注")}});
    lanhe::ConnectGuarded(ui->BitBtn28, &QPushButton::clicked, this, [this] { BitBtn28Click(); });
    lanhe::ConnectGuarded(ui->BitBtn29, &QPushButton::clicked, this, [this] { BitBtn29Click(); });
    lanhe::ConnectGuarded(ui->BitBtn30, &QPushButton::clicked, this, [this] { BitBtn30Click(); });
    lanhe::ConnectGuarded(ui->BitBtn31, &QPushButton::clicked, this, [this] { BitBtn31Click(); });
}

TWordListsGroup::~TWordListsGroup() = default;

void TWordListsGroup::AttachData()
{
    ui->DBGrid5->SetQuery(&dbhouse->qkxnrsz);
    ui->DBGrid6->SetQuery(&dbhouse->qkxlb);
}

void TWordListsGroup::Entered()
{
    lanhe::OpenWordList(TWordList::FeeItems);
    lanhe::OpenWordList(TWordList::Remarks);
}

void TWordListsGroup::BitBtn28Click() { SaveTyped(TWordList::FeeItems, *ui->Edit48); }
void TWordListsGroup::BitBtn29Click() { DeleteCurrent(TWordList::FeeItems, dbhouse->qkxnrsz); }
void TWordListsGroup::BitBtn30Click() { SaveTyped(TWordList::Remarks, *ui->Edit49); }
void TWordListsGroup::BitBtn31Click() { DeleteCurrent(TWordList::Remarks, dbhouse->qkxlb); }
