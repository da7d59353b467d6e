/*
 * Drives the household register: the fields of a new household, the list over qhz, and the buttons
 * that add, change, search, reprice, print and export. The handlers check rights and form input,
 * and the database work is left to the household helpers in lanhe. Most actions refill the
 * sequence field with the next free number. A mouse click on a row stores that row's iid in
 * CurrentRowId, so the change action can find the row again after the list is reopened.
 */
#include "basedata/HouseholdGroup.h"
#include "ui_HouseholdGroup.h"

#include "common/Rights.h"
#include "basedata/HouseholdForm.h"
#include "basedata/Households.h"
#include "common/TextToValue.h"
#include "basedata/WordLists.h"
#include "basedata/HouseholdSearchDialog.h"
#include "basedata/PriceChangeDialog.h"
#include "basedata/HouseholdEditDialog.h"
#include "ui_HouseholdSearchDialog.h"
#include "ui_PriceChangeDialog.h"
#include "ui_HouseholdEditDialog.h"
#include "common/Dialogs.h"
#include "common/FloatText.h"
#include "common/Numbering.h"
#include "common/widgets/ComboLists.h"
#include "common/widgets/FieldWidth.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/GridPrint.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "common/widgets/NumericKeys.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

namespace {

const QString BaseDataRight = QStringLiteral("基础数据管理");

// True when the household query is open and has at least one row; the actions that need a current
// row stop without one.
bool Listed() { return dbhouse->qhz.Active() && !dbhouse->qhz.IsEmpty(); }

// Tells the operator and fails when the text is empty (blanks count as content).
bool Given(const QString& text, const char16_t* message)
{
    if (!text.isEmpty())
        return true;
    lanhe::Dialogs().ShowMessage(QString::fromUtf16(message));
    return false;
}

} // namespace

THouseholdGroup::THouseholdGroup(QWidget* parent) : QWidget(parent), ui(new Ui::THouseholdGroup)
{
    ui->setupUi(this);
    // The water, electricity and power-electricity prices start at 0 rather than empty.
    ui->esdj->setText(QStringLiteral("0"));
    ui->eddj->setText(QStringLiteral("0"));
    ui->Edit73->setText(QStringLiteral("0"));
    for (QLineEdit* e : {ui->esdj, ui->eddj, ui->Edit55, ui->Edit58, ui->Edit74, ui->Edit75, ui->Edit76, ui->Edit77})
        lanhe::AllowNumericKeysOnly(*e);
    // Each line edit in GroupBox2 keeps the width of a five-digit number with two decimals.
    for (QLineEdit* e : ui->GroupBox2->findChildren<QLineEdit*>())
        lanhe::KeepWidthFor(*e, QStringLiteral("00000.00"));
    lanhe::KeepWidthFor(*ui->Edit53, QStringLiteral("13912345678"));

    ui->DBGrid2->SetColumns({
        {QStringLiteral("xh"), QStringLiteral("序号")},
        {QStringLiteral("yhbh"), QStringLiteral("户号")},
        {QStringLiteral("yhmc"), QStringLiteral("用户名称")},
        {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
        {QStringLiteral("mj"), QStringLiteral("面积")},
        {QStringLiteral("dj"), QStringLiteral("物业单价")},
        {QStringLiteral("sdj"), QStringLiteral("水单价")},
        {QStringLiteral("ddj"), QStringLiteral("电单价")},
        {QStringLiteral("ddj2"), QStringLiteral("动力电单价")},
        {QStringLiteral("bzsm"), QStringLiteral("备注")},
        {QStringLiteral("sfmj"), QStringLiteral("是否按面积算物业费")},
        {QStringLiteral("ssqy"), QStringLiteral("区号")},
        {QStringLiteral("sqcsl"), QStringLiteral("水表期初抄见数")},
        {QStringLiteral("dqcsl1"), QStringLiteral("照明电表期初抄见数")},
        {QStringLiteral("dqcsl2"), QStringLiteral("动力电表期初抄见数")},
        {QStringLiteral("sshbl"), QStringLiteral("水损耗比例%")},
        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
    });
    ui->DBGrid2->EnableFindDialog();

    lanhe::ConnectGuarded(ui->BitBtn14, &QPushButton::clicked, this, [this] { BitBtn14Click(); });
    lanhe::ConnectGuarded(ui->BitBtn33, &QPushButton::clicked, this, [this] { BitBtn33Click(); });
    lanhe::ConnectGuarded(ui->BitBtn48, &QPushButton::clicked, this, [this] { BitBtn48Click(); });
    lanhe::ConnectGuarded(ui->BitBtn47, &QPushButton::clicked, this, [this] { BitBtn47Click(); });
    lanhe::ConnectGuarded(ui->BitBtn49, &QPushButton::clicked, this, [this] { BitBtn49Click(); });
    lanhe::ConnectGuarded(ui->BitBtn51, &QPushButton::clicked, this, [this] { BitBtn51Click(); });
    lanhe::ConnectGuarded(ui->BitBtn26, &QPushButton::clicked, this, [this] { BitBtn26Click(); });
    // Only a click of the mouse marks the row; moving with the keyboard does not.
    connect(ui->DBGrid2, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { lanhe::RunGuarded([&] { DBGrid2CellClick(index); }); });
}

THouseholdGroup::~THouseholdGroup() = default;

void THouseholdGroup::AttachData() { ui->DBGrid2->SetQuery(&dbhouse->qhz); }

void THouseholdGroup::Entered()
{
    ShowNextSeqNo();
    lanhe::OpenHouseholdList();
}

void THouseholdGroup::SetAreaList(const QStringList& areas) { lanhe::RefillComboBox(*ui->cbjzqy, areas); }

void THouseholdGroup::ShowNextSeqNo() { ui->ejzxh->setText(QString::number(lanhe::NextHouseholdSeqNo())); }

void THouseholdGroup::ThenShowNextSeqNo(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // The number is refreshed here as well, and the exception is then rethrown, so the guard
        // around the handler still sees the failure.
        ShowNextSeqNo();
        throw;
    }
    ShowNextSeqNo();
}

void THouseholdGroup::ClearNewHousehold()
{
    for (QLineEdit* e : {ui->Edit26, ui->Edit39, ui->Edit53, ui->Edit54, ui->Edit55, ui->Edit58, ui->Edit73,
                         ui->Edit74, ui->Edit75, ui->Edit76, ui->Edit77})
        e->clear();
    ui->cbjzqy->clearEditText();
    ShowNextSeqNo();
    // The water and electricity prices go back to 0, and the area-fee choice goes back to its
    // first entry.
    ui->esdj->setText(QStringLiteral("0"));
    ui->eddj->setText(QStringLiteral("0"));
    ui->cbsfwy->setCurrentIndex(0);
}

void THouseholdGroup::BitBtn14Click()
{
    if (!lanhe::HasRight(BaseDataRight))
        return;
    // The checks run in order and stop at the first empty field, so only one message shows: name
    // first, then household number, then sequence number.
    if (!Given(ui->Edit26->text(), u"用户名称不能为空！") || !Given(ui->Edit39->text(), u"用户号不能为空！")
        || !Given(ui->ejzxh->text(), u"序号不能为空！"))
        return;
    // A sequence number that reads as 0, such as 0 or 00, is refused.
    if (lanhe::StrToFloat(ui->ejzxh->text()) == 0) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("序号不能为0！"));
        return;
    }
    if (!Given(ui->cbsfwy->currentText(), u"是否按面积算物业费，不能为空！"))
        return;
    // Empty number fields become 0 before the duplicate checks and the insert, so each conversion
    // in the insert gets a number.
    lanhe::ZeroWhenEmpty({ui->esdj, ui->eddj, ui->Edit55, ui->Edit58, ui->Edit73, ui->Edit74, ui->Edit75,
                          ui->Edit76, ui->Edit77});
    // The sequence number and the household number must each be unused in x_yhmcb; either
    // duplicate stops the save with its own message.
    if (lanhe::SequenceNumberTaken(lanhe::StrToInt(ui->ejzxh->text()))) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("存在相同序号，不能保存！"));
        return;
    }
    if (lanhe::HouseholdNumberTaken(ui->Edit39->text())) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("存在相同的用户号！"));
        return;
    }
    // The fields are read straight from the form's controls. The form is then emptied for the next
    // household, and the list is read again in full, which drops any search.
    lanhe::InsertHousehold(lanhe::HouseholdFieldsOf(*ui));
    ClearNewHousehold();
    lanhe::OpenHouseholdList();
}

void THouseholdGroup::BitBtn33Click()
{
    if (!lanhe::HasRight(BaseDataRight) || !Listed())
        return;
    // The dialog runs inside ThenShowNextSeqNo, so the sequence field is refreshed however the
    // change ends, a cancel included.
    ThenShowNextSeqNo([this] {
        TFormxgzhxx dialog(window());
        // The area field is filled with the area names first and then given the row's area text.
        lanhe::RefillComboBox(*dialog.ui->cbjzqy, lanhe::AreaNames());
        TQuery& q = dbhouse->qhz;
        lanhe::ShowHouseholdFields(*dialog.ui, lanhe::HouseholdOfCurrentRow(q));
        if (lanhe::ExecModal(dialog) != QDialog::Accepted)
            return;
        // The prices are not defaulted: an empty one fails in its conversion.
        lanhe::ZeroWhenEmpty({dialog.ui->Edit55, dialog.ui->Edit58, dialog.ui->Edit74, dialog.ui->Edit75,
                              dialog.ui->Edit76, dialog.ui->Edit77});
        // The update targets the current row's iid. After the reopen, the query is moved to
        // CurrentRowId, the iid stored by the last mouse click on the list.
        lanhe::UpdateHousehold(q.AsInteger(QStringLiteral("iid")), lanhe::HouseholdFieldsOf(*dialog.ui));
        lanhe::OpenHouseholdList();
        q.Locate(QStringLiteral("iid"), CurrentRowId);
    });
}

void THouseholdGroup::BitBtn48Click()
{
    lanhe::OpenHouseholdList();
    ShowNextSeqNo();
}

void THouseholdGroup::BitBtn47Click()
{
    ThenShowNextSeqNo([this] {
        TFormkhcxtj dialog(window());
        // The area filter is filled with the area names and the text field starts empty; an
        // accepted search replaces the list with the matches, and a cancel leaves the list as it
        // was.
        lanhe::RefillFilterComboBox(*dialog.ui->cbjzqy, lanhe::AreaNames());
        dialog.ui->Edit1->clear();
        if (lanhe::ExecModal(dialog) == QDialog::Accepted)
            lanhe::SearchHouseholds(dialog.ui->Edit1->text(), dialog.ui->cbjzqy->currentText());
    });
}

void THouseholdGroup::BitBtn49Click()
{
    if (!lanhe::HasRight(BaseDataRight) || !Listed())
        return;
    TQuery& q = dbhouse->qhz;
    TFormtyxgd dialog(window());
    // The dialog starts with the current row's lighting and power prices.
    dialog.ui->Edit1->setText(lanhe::FloatToStr(q.AsFloat(QStringLiteral("ddj"))));
    dialog.ui->Edit2->setText(lanhe::FloatToStr(q.AsFloat(QStringLiteral("ddj2"))));
    if (lanhe::ExecModal(dialog) != QDialog::Accepted)
        return;
    const double lighting = static_cast<double>(lanhe::StrToFloat(dialog.ui->Edit1->text()));
    const double power = static_cast<double>(lanhe::StrToFloat(dialog.ui->Edit2->text()));
    // The two prices are written to every household, not only the current one.
    lanhe::SetEveryElectricityPrice(lighting, power);
    // The list keeps what it shows, a search included.
    q.Close();
    q.Open();
}

void THouseholdGroup::BitBtn51Click()
{
    if (!Listed())
        return;
    // Prints a preview of the grid as it is shown, with no header line.
    lanhe::PrintGridPreview(*ui->DBGrid2, window(), QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::None,
                            QStringLiteral("s"));
}

void THouseholdGroup::BitBtn26Click()
{
    if (!lanhe::HasRight(BaseDataRight))
        return;
    // The sequence field is refreshed once the right is confirmed, even when the list is empty and
    // nothing is exported.
    ShowNextSeqNo();
    if (!Listed())
        return;
    lanhe::ExportDataGridToXls(dbhouse->qhz, *ui->DBGrid2);
}

void THouseholdGroup::DBGrid2CellClick(const QModelIndex& index)
{
    if (!Listed())
        return;
    const TQuery& q = dbhouse->qhz;
    // The view row is mapped to the query's row by the grid model's SourceRow; a negative result
    // leaves CurrentRowId as it was.
    const int row = ui->DBGrid2->Model()->SourceRow(index.row());
    if (row >= 0)
        CurrentRowId = q.Value(row, q.FieldIndex(QStringLiteral("iid"))).toLongLong();
}
