#include "billing/PageBillEntry.h"
#include "ui_PageBillEntry.h"

#include "billing/DatePicker.h"
#include "common/Rights.h"
#include "billing/HouseholdPicker.h"
#include "billing/BillSave.h"
#include "common/TextToValue.h"
#include "common/Dialogs.h"
#include "common/FloatText.h"
#include "common/MeterReadings.h"
#include "common/Numbering.h"
#include "common/ChineseCapitals.h"
#include "common/widgets/ComboLists.h"
#include "common/widgets/FieldWidth.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "common/widgets/NumericKeys.h"
#include "data/dbware.h"
#include "printing/PrintPreview.h"
#include "printing/SingleBill.h"
#include "report/TemplatePrint.h"
#include "settings/Global.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

using lanhe::FeeCalc;

namespace {

// A write that the bill arithmetic refused (its message is shown): the action that wrote ends.
struct ActionEnded
{
};

// Runs a handler of the page: an arithmetic error ends it quietly, having told the operator.
template <class Handler>
void EndsOnRefusal(Handler handler)
{
    try {
        handler();
    } catch (const ActionEnded&) {
    }
}

// Where Enter moves the focus; 户号 searches and 照明电费金额 depends on the property fee.
const std::pair<const char*, const char*> EnterPath[] = {
    {"Edit38", "exh"}, {"exh", "ComboBox5"}, {"ComboBox5", "ComboBox6"}, {"ComboBox6", "Edit2"}, {"Edit2", "Edit6"},
    {"Edit6", "Edit5"}, {"Edit5", "Edit7"}, {"Edit7", "Edit31"}, {"Edit31", "Edit33"}, {"Edit33", "Edit35"},
    {"Edit35", "Edit8"}, {"Edit8", "Edit11"},
    {"Edit11", "Edit10"}, {"Edit10", "Edit12"}, {"Edit12", "Edit32"}, {"Edit32", "Edit34"}, {"Edit34", "Edit36"},
    {"Edit36", "Edit13"},
    {"Edit59", "Edit60"}, {"Edit60", "Edit61"}, {"Edit61", "Edit62"}, {"Edit62", "ewybz"}, {"ewybz", "ComboBox14"},
    {"ComboBox14", "Edit45"}, {"Edit45", "ComboBox15"}, {"ComboBox15", "ComboBox16"},
    {"ComboBox16", "Edit46"}, {"Edit46", "ComboBox17"}, {"ComboBox17", "ComboBox18"},
    {"ComboBox18", "Edit47"}, {"Edit47", "ComboBox19"}, {"ComboBox19", "cbdy"},
    {"cbdy", "Edit42"}, {"Edit41", "Edit24"}, {"Edit24", "Edit42"},
    {"Edit42", "BitBtn19"}, {"ComboBox7", "BitBtn19"}, {"ComboBox13", "BitBtn19"},
};

// Fields that become "0" when empty before a save, in this order (the sequence number first).
const char* const ZeroWhenEmpty[] = {
    "exh", "Edit6", "Edit5", "Edit7", "Edit31", "Edit33", "Edit35", "Edit8", "Edit11", "Edit10", "Edit12",
    "Edit32", "Edit34", "Edit36", "Edit13", "Edit41", "Edit42", "Edit43", "Edit44", "Edit45", "Edit46",
    "Edit47", "Edit59", "Edit60", "Edit61", "Edit62", "Edit65", "Edit66", "Edit67", "Edit68", "Edit69",
    "Edit70", "Edit71",
};

// Fields the reset empties when they hold exactly "0".
const char* const EmptyWhenZero[] = {
    "Edit6", "Edit5", "Edit7", "Edit31", "Edit33", "Edit35", "Edit8", "Edit10", "Edit12", "Edit32",
    "Edit34", "Edit36", "Edit13", "Edit45", "Edit46", "Edit47", "Edit44", "Edit41", "Edit24", "Edit42",
};

const char* const PowerRow[] = {"Edit65", "Edit66", "Edit67", "Edit68", "Edit69", "Edit70", "Edit71", "Edit72"};

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

const QString Zero = QStringLiteral("0");

} // namespace

TPageBillEntry::TPageBillEntry(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillEntry)
{
    ui->setupUi(this);
    // The property-fee fields take only what a number is typed with; Enter still moves on.
    for (QLineEdit* field : {ui->Edit59, ui->Edit60, ui->Edit61, ui->Edit62})
        lanhe::AllowNumericKeysOnly(*field);
    // The fields the page fills for reading show their amounts from the first place; the
    // capitals have room for an amount of twelve digits.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        if (field->isReadOnly())
            lanhe::ShowFromStart(*field);
    lanhe::KeepWidthFor(*ui->Edit25, lanhe::MoneyToChineseCapitals(QStringLiteral("9876543210.98")));
    BindFields();
    ConnectHandlers();
    // Enter moves along the page; 填单日期 also shows its date button while it has the focus.
    for (const auto& [from, to] : EnterPath)
        Control(QLatin1String(from))->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->Edit13),
                       static_cast<QWidget*>(ui->BitBtn19)})
        w->installEventFilter(this);
}

TPageBillEntry::~TPageBillEntry() = default;

QAbstractButton* TPageBillEntry::BitBtn5() const { return ui->BitBtn5; }
QAbstractButton* TPageBillEntry::BitBtn59() const { return ui->BitBtn59; }

// The number fields show the arithmetic's texts; what the operator types goes into it. One write
// may change a field many times over; the field shows the text the write left, once it returns.
void TPageBillEntry::BindFields()
{
    for (const QString& name : FeeCalc::FieldNames()) {
        auto* field = LineEdit(name);
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            lanhe::RunGuarded([&] { Calculate([&] { return m_calc.setText(name, text); }); });
        });
    }
    connect(&m_calc, &FeeCalc::textChanged, this,
            [this](const QString& name, const QString&) { m_changedFields[FeeCalc::FieldOf(name)] = true; });
    connect(&m_calc, &FeeCalc::failed, this, [this](const QString& message) {
        ShowChangedFields();
        lanhe::Dialogs().ShowMessage(message, lanhe::TMessageIcon::Error);
    });
}

template <class Write>
bool TPageBillEntry::Calculate(Write write)
{
    const bool done = write();
    if (m_fieldsHeld == 0)
        ShowChangedFields();
    return done;
}

template <class Writes>
void TPageBillEntry::ShowFieldsAfter(Writes writes)
{
    ++m_fieldsHeld;
    try {
        writes();
    } catch (...) {
        --m_fieldsHeld;
        ShowChangedFields();
        throw;
    }
    --m_fieldsHeld;
    ShowChangedFields();
}

void TPageBillEntry::ShowChangedFields()
{
    for (int f = 0; f < FeeCalc::FieldCount; ++f) {
        if (!m_changedFields[f])
            continue;
        m_changedFields[f] = false;
        const auto field = static_cast<FeeCalc::Field>(f);
        // A field whose text already equals it is left alone: the cursor of the field being typed stays put.
        QLineEdit* edit = LineEdit(FeeCalc::FieldNames().at(f));
        const QString text = m_calc.text(field);
        if (edit->text() != text)
            edit->setText(text);
    }
}

void TPageBillEntry::ConnectHandlers()
{
    using lanhe::ConnectGuarded;
    ConnectGuarded(ui->BitBtn4, &QAbstractButton::clicked, this, [this] { BitBtn4Click(); });
    ConnectGuarded(ui->BitBtn1, &QAbstractButton::clicked, this, [this] { BitBtn1Click(); });
    ConnectGuarded(ui->BitBtn45, &QAbstractButton::clicked, this, [this] { BitBtn45Click(); });
    ConnectGuarded(ui->bnext, &QAbstractButton::clicked, this, [this] { bnextClick(); });
    ConnectGuarded(ui->BitBtn2, &QAbstractButton::clicked, this, [this] { BitBtn2Click(); });
    ConnectGuarded(ui->comje, &QAbstractButton::clicked, this, [this] { comjeClick(); });
    ConnectGuarded(ui->BitBtn3, &QAbstractButton::clicked, this, [this] { BitBtn3Click(); });
    ConnectGuarded(ui->BitBtn23, &QAbstractButton::clicked, this, [this] { BitBtn23Click(); });
    ConnectGuarded(ui->BitBtn19, &QAbstractButton::clicked, this, [this] { BitBtn19Click(); });
    ConnectGuarded(ui->BitBtn18, &QAbstractButton::clicked, this, [this] { BitBtn18Click(); });
    ConnectGuarded(ui->BitBtn39, &QAbstractButton::clicked, this, [this] { BitBtn17Click(); });
}

void TPageBillEntry::Put(QLineEdit* field, const QString& text)
{
    if (FeeCalc::FieldNames().contains(field->objectName())) {
        if (!Calculate([&] { return m_calc.setText(field->objectName(), text); }))
            throw ActionEnded{};
    } else {
        field->setText(text);
    }
}

void TPageBillEntry::Put(QComboBox* field, const QString& text) { field->setEditText(text); }

QString TPageBillEntry::ControlText(const QString& name) const
{
    QWidget* control = Control(name);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
}

// The page writes and reads its fields by name many times in one action; each is found once.
QWidget* TPageBillEntry::Control(const QString& name) const
{
    auto it = m_controls.constFind(name);
    if (it == m_controls.constEnd())
        it = m_controls.insert(name, findChild<QWidget*>(name));
    return *it;
}

QLineEdit* TPageBillEntry::LineEdit(const QString& name) const { return qobject_cast<QLineEdit*>(Control(name)); }

// ---------------------------------------------------------------------------------------------
// Preparation by the main window

namespace {

// The values of one column of a lookup, in row order.
QStringList ColumnOf(const QString& sql, const QString& column)
{
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(sql);
    q.Open();
    QStringList values;
    for (int row = 0; row < q.RecordCount(); ++row)
        values.append(q.Value(row, q.FieldIndex(column)).toString());
    q.Close();
    return values;
}

QStringList ItemTexts(const QComboBox& combo)
{
    QStringList texts;
    texts.reserve(combo.count());
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

} // namespace

void TPageBillEntry::LoadStaffLists()
{
    const QStringList names = ColumnOf(QStringLiteral("select * from zgxxb order by iid "), QStringLiteral("zgxm"));
    lanhe::RefillComboBox(*ui->ComboBox7, names);
    lanhe::RefillComboBox(*ui->ComboBox13, names);
}

void TPageBillEntry::SetAreaList(const QStringList& areas) { lanhe::RefillComboBox(*ui->cbssqy, areas); }

void TPageBillEntry::FillYearList(const QDate& today)
{
    QStringList years;
    for (int year = 2020; year <= 2100; ++year)
        years.append(QString::number(year));
    lanhe::RefillComboBox(*ui->ComboBox5, years);
    ui->ComboBox5->setEditText(today.toString(QStringLiteral("yyyy")));
}

void TPageBillEntry::LoadFeeItemLists()
{
    const QStringList names = ColumnOf(QStringLiteral("select * from x_kxnrb order by kxnr"), QStringLiteral("kxnr"));
    for (QComboBox* combo : {ui->ComboBox14, ui->ComboBox16, ui->ComboBox18})
        lanhe::RefillComboBox(*combo, names);
}

void TPageBillEntry::LoadRemarkLists()
{
    const QStringList remarks = ColumnOf(QStringLiteral("select * from x_kxlbb order by kxlb"), QStringLiteral("kxlb"));
    for (QComboBox* combo : {ui->ComboBox15, ui->ComboBox17, ui->ComboBox19}) {
        // Every reset reloads the remarks, which mostly are the ones listed already: then only
        // the choice goes, as a refill leaves it.
        if (ItemTexts(*combo) == remarks) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
        } else {
            lanhe::RefillComboBox(*combo, remarks);
        }
    }
}

void TPageBillEntry::ClearItemAmounts()
{
    EndsOnRefusal([&] {
        for (QLineEdit* field : {ui->Edit45, ui->Edit46, ui->Edit47})
            Put(field, QString());
    });
}

void TPageBillEntry::SetPeriod(const QDate& today)
{
    ui->ComboBox5->setEditText(today.toString(QStringLiteral("yyyy")));
    ui->ComboBox6->setEditText(today.toString(QStringLiteral("MM")));
    ui->Edit2->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TPageBillEntry::ApplyCollectorRule()
{
    const bool locked = GlobalSettings->s_qyczy == QStringLiteral("是");
    if (locked) {
        Put(ui->ComboBox7, GlobalSettings->s_jxm);
        Put(ui->ComboBox13, GlobalSettings->s_jxm);
    }
    ui->ComboBox7->setEnabled(!locked);
    ui->ComboBox13->setEnabled(!locked);
}

// ---------------------------------------------------------------------------------------------
// 重填

void TPageBillEntry::BitBtn4Click()
{
    EndsOnRefusal([&] { Reset(); });
}

// Everything of the household goes and a new bill number is drawn; the period, the sequence
// number, the fee items and the bill remark stay for the next household.
void TPageBillEntry::Reset()
{
    // Most fields are written several times over; they show their last texts at the end.
    ShowFieldsAfter([&] {
        LoadRemarkLists();
        for (QLineEdit* field : {ui->Edit59, ui->Edit60, ui->Edit61, ui->Edit62, ui->ewybz, ui->Edit1})
            Put(field, QString());
        for (QLineEdit* field : {ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit10, ui->Edit11, ui->Edit12,
                                 ui->Edit13, ui->Edit24, ui->Edit25})
            Put(field, QString());
        Put(ui->cbssqy, QString());
        Put(ui->Edit3, lanhe::NextBillNumber());
        ForgetLoadedBill();
        Put(ui->ComboBox7, QString());
        Put(ui->ComboBox13, QString());
        for (QLineEdit* field : {ui->Edit38, ui->Edit31, ui->Edit32, ui->Edit33, ui->Edit34, ui->Edit35, ui->Edit36,
                                 ui->Edit41, ui->Edit42, ui->Edit43})
            Put(field, QString());
        PutSavedHeader();
        for (QComboBox* combo : {ui->ComboBox15, ui->ComboBox17, ui->ComboBox19})
            Put(combo, QString());
        Put(ui->Edit43, Zero);
        for (const char* name : EmptyWhenZero) {
            if (m_calc.text(QLatin1String(name)) == Zero)
                Put(LineEdit(QLatin1String(name)), QString());
        }
        ui->Edit1->setFocus();
        ApplyCollectorRule();
        PutRemarksAndEmptyRows();
    });
}

// The collector, the reader and Edit37 as last saved; both unit prices empty; not printed yet.
void TPageBillEntry::PutSavedHeader()
{
    Put(ui->ComboBox7, GlobalSettings->str_skr);
    Put(ui->ComboBox13, GlobalSettings->str_cbr);
    Put(ui->Edit37, GlobalSettings->str_dwz);
    Put(ui->Edit35, QString());
    Put(ui->Edit36, QString());
    Put(ui->cbdy, QStringLiteral("否"));
}

// The last remarks back, the two fee amounts and the total at zero, the power row empty.
void TPageBillEntry::PutRemarksAndEmptyRows()
{
    ApplyRemarkSettings();
    for (QLineEdit* field : {ui->Edit8, ui->Edit13, ui->Edit44})
        Put(field, Zero);
    for (const char* name : PowerRow)
        Put(LineEdit(QLatin1String(name)), QString());
}

// The remarks last saved, from the settings.
void TPageBillEntry::ApplyRemarkSettings()
{
    Put(ui->esbzsm, GlobalSettings->ss_sbzsm);
    Put(ui->edbzsm, GlobalSettings->ss_dbzsm);
    Put(ui->ewybz, GlobalSettings->ss_wybzsm);
    Put(ui->ComboBox15, GlobalSettings->ss_xmbzsm1);
    Put(ui->ComboBox17, GlobalSettings->ss_xmbzsm2);
    Put(ui->ComboBox19, GlobalSettings->ss_xmbzsm3);
}

// ---------------------------------------------------------------------------------------------
// 选择, 查找下一户号

void TPageBillEntry::BitBtn1Click()
{
    EndsOnRefusal([&] { SearchHousehold(); });
}

void TPageBillEntry::SearchHousehold()
{
    TQuery& q = dbhouse->qdcyh;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb where yhmc like :yhmc or pyzjh like :pyzjh  or yhbh like :yhbh order by xh, yhbh "));
    const QString pattern = u'%' + ui->Edit1->text() + u'%';
    for (const char* param : {"yhmc", "pyzjh", "yhbh"})
        q.ParamByName(QLatin1String(param), pattern);
    q.Open();
    if (q.IsEmpty()) {
        ui->Edit38->setFocus();
        return;
    }
    if (q.RecordCount() == 1) {
        LoadHousehold(q, ui->Edit38);
    } else {
        TFormdcyh picker(window());
        if (lanhe::ExecModal(picker) == TFormdcyh::mrYes)
            LoadHousehold(q, ui->Edit38);
    }
    LoadPreviousValues();
}

void TPageBillEntry::LoadHousehold(const TQuery& household, QWidget* focusTo)
{
    auto number = [&](const char* column) { return lanhe::NumberText(household.FieldByName(QLatin1String(column))); };
    Put(ui->cbssqy, household.AsString(QStringLiteral("ssqy")));
    Put(ui->Edit1, household.AsString(QStringLiteral("yhbh")));
    Put(ui->Edit38, household.AsString(QStringLiteral("yhmc")));
    Put(ui->exh, QString::number(household.AsInteger(QStringLiteral("xh"))));
    Put(ui->Edit35, number("sdj"));
    Put(ui->Edit36, number("ddj"));
    Put(ui->Edit70, number("ddj2"));
    if (household.AsString(QStringLiteral("sfmj")) == QStringLiteral("是")) {
        ui->gb1->setVisible(true);
        Put(ui->Edit59, number("mj"));
        Put(ui->Edit60, number("dj"));
        Put(ui->Edit61, QStringLiteral("1"));
    } else {
        ui->gb1->setVisible(false);
        for (QLineEdit* field : {ui->Edit59, ui->Edit60, ui->Edit61, ui->Edit62})
            Put(field, Zero);
    }
    focusTo->setFocus();
}

// The balance of the household's last bill of the page's year or earlier, and each meter's last
// reading that was not zero, else the household's initial reading.
void TPageBillEntry::LoadPreviousValues()
{
    const int year = lanhe::StrToInt(ui->ComboBox5->currentText());
    TQuery& q = dbhouse->qsq;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_dfdjb where  yhbh= :yhbh and nf<= :nf  order by djh "));
    q.ParamByName(QStringLiteral("yhbh"), ui->Edit1->text());
    q.ParamByName(QStringLiteral("nf"), year);
    q.Open();
    q.Last();
    if (q.IsEmpty())
        Put(ui->Edit42, ui->Edit24->text());
    const QVariant balance = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("bcjy"));
    Put(ui->Edit41, balance.isValid() ? lanhe::NumberText(balance) : QString());
    q.Close();
    Put(ui->Edit5, PreviousReading("zm1", "sqcsl", year));
    Put(ui->Edit10, PreviousReading("zm2", "dqcsl1", year));
    Put(ui->Edit66, PreviousReading("zm3", "dqcsl2", year));
    Put(ui->Edit42, ui->Edit24->text());
}

QString TPageBillEntry::PreviousReading(const char* readingColumn, const char* initialColumn, int year)
{
    const QVariant reading = lanhe::LastNonZeroReading(ui->Edit1->text(), QLatin1String(readingColumn), year);
    if (reading.isValid())
        return lanhe::NumberText(reading);
    TQuery& household = dbhouse->qdcyh;
    household.Close();
    household.SetSql(QStringLiteral("select * from x_yhmcb where yhbh= :yhbh "));
    household.ParamByName(QStringLiteral("yhbh"), ui->Edit1->text());
    household.Open();
    return lanhe::NumberText(household.IsEmpty() ? QVariant() : household.FieldByName(QLatin1String(initialColumn)));
}

void TPageBillEntry::BitBtn45Click() { ui->bnext->click(); }

void TPageBillEntry::bnextClick()
{
    EndsOnRefusal([&] { NextHousehold(); });
}

void TPageBillEntry::NextHousehold()
{
    if (ui->exh->text().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("序号不能为空！"));
        ui->exh->setFocus();
        return;
    }
    Reset();
    const int next = lanhe::StrToInt(ui->exh->text()) + 1;
    Put(ui->exh, QString::number(next));
    TQuery& q = dbhouse->qdcyh;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb where xh= :xh "));
    q.ParamByName(QStringLiteral("xh"), next);
    q.Open();
    if (q.IsEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("没有找到您需的数据，请先确定你输入的序号是否正确！"));
        ui->exh->setFocus();
        return;
    }
    q.First();
    LoadHousehold(q, ui->Edit6);
    LoadPreviousValues();
}

// ---------------------------------------------------------------------------------------------
// Date button, recalculation, keyboard path

void TPageBillEntry::BitBtn2Click()
{
    TBrDateForm picker(window());
    if (lanhe::ExecModal(picker) == QDialog::Accepted) {
        ui->Edit2->setText(picker.SelectedDate().toString(QStringLiteral("yyyy-MM-dd")));
        ui->Edit6->setFocus();
    }
    ui->BitBtn2->setVisible(false);
}

// The date button stays while the window merely loses the focus to another window.
void TPageBillEntry::DateFieldFocus(const QFocusEvent& focus)
{
    if (focus.gotFocus())
        ui->BitBtn2->setVisible(true);
    else if (focus.reason() != Qt::ActiveWindowFocusReason && focus.reason() != Qt::PopupFocusReason
             && QApplication::focusWidget() != ui->BitBtn2)
        ui->BitBtn2->setVisible(false);
}

void TPageBillEntry::comjeClick()
{
    Calculate([&] { return m_calc.comjeClick(); });
}

bool TPageBillEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit2 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        DateFieldFocus(static_cast<const QFocusEvent&>(*event));
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    if (!IsEnter(static_cast<const QKeyEvent&>(*event)))
        return QWidget::eventFilter(watched, event);
    EnterKey(static_cast<QWidget*>(watched));
    return true;
}

// Enter moves on along the page.
void TPageBillEntry::EnterKey(QWidget* field)
{
    if (field == ui->Edit1) {
        lanhe::RunGuarded([&] { BitBtn1Click(); });
        return;
    }
    if (field == ui->BitBtn19) {
        ui->BitBtn19->click();
        return;
    }
    if (field == ui->Edit13) {
        (ui->gb1->isVisibleTo(this) ? static_cast<QWidget*>(ui->Edit59) : ui->ComboBox14)->setFocus();
        return;
    }
    for (const auto& [from, to] : EnterPath) {
        if (field->objectName() == QLatin1String(from))
            Control(QLatin1String(to))->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// 仅保存 and the save behind the print preview

void TPageBillEntry::BitBtn3Click()
{
    EndsOnRefusal([&] {
        if (!lanhe::HasRight(QStringLiteral("单据录入保存")))
            return;
        if (!CheckFilled(ui->Edit42, "实收金额不能为空！") || !CheckFilled(ui->Edit3, "单据编号不能为空！")
            || !CheckFilled(ui->Edit1, "户号不能为空！") || !CheckFilled(ui->Edit2, "填单日期不能为空！"))
            return;
        if (!CheckPaidAndArea())
            return;
        WriteLastRemarks();
        ZeroEmptyFields(true);
        if (!Save(true, lanhe::TakenNumber::DrawNext))
            return;
        Reset();
        Put(ui->Edit43, Zero);
    });
}

bool TPageBillEntry::BitBtn23Click()
{
    bool saved = false;
    EndsOnRefusal([&] {
        if (!CheckPrintable())
            return;
        if (!m_previewBillNumber.isEmpty() && m_previewBillNumber != ui->Edit3->text()) {
            lanhe::Dialogs().ShowMessage(QString::fromUtf8(lanhe::TakenBillNumberError().what()));
            return;
        }
        ZeroEmptyFields(false);
        if (!Save(false, lanhe::TakenNumber::Refuse))
            return;
        saved = true;
        ResetAfterPrintSave();
    });
    return saved;
}

// ---------------------------------------------------------------------------------------------
// 打印并保存 and 报表设计: the bill is printed from its preview, which saves it (BitBtn23Click)

void TPageBillEntry::BitBtn19Click()
{
    EndsOnRefusal([&] {
        if (!lanhe::HasRight(QStringLiteral("单据录入保存")))
            return;
        if (!CheckFilled(ui->Edit42, "实收金额不能为空！"))
            return;
        if (!CheckPaidAndArea())
            return;
        if (lanhe::StrToFloat(ui->Edit42->text()) == 0
            && !lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("实收金额为零，您确定要保存吗？")))
            return;
        ZeroEmptyFields(true);
        WriteLastRemarks();
        BitBtn18Click();
    });
}

void TPageBillEntry::BitBtn18Click()
{
    if (!CheckPrintable())
        return;
    GlobalSettings->strdj1 = ui->Edit35->text();
    GlobalSettings->strdj2 = ui->Edit36->text();
    using namespace lanhe::printing;
    BeginPrint(TPrintTable::Bills, false);
    QHash<QString, QString> texts;
    for (const QString& name : SingleBillControlNames())
        texts.insert(name, ControlText(name));
    InsertBillRow(SingleBillPrintRow(texts, GlobalSettings->ss_gsmc));
    m_previewBillNumber = ui->Edit3->text();
    const auto previewClosed = qScopeGuard([this] { m_previewBillNumber.clear(); });
    ShowPrintPreview(*m_report, TPrintTable::Bills, BillTemplateFile(GlobalSettings->strdydx), window());
}

void TPageBillEntry::BitBtn17Click()
{
    lanhe::report::DesignTemplate(*m_report, lanhe::printing::BillDesignTemplateFile(GlobalSettings->strdydx),
                                  window());
}

bool TPageBillEntry::CheckFilled(QLineEdit* field, const char* message)
{
    if (!field->text().isEmpty())
        return true;
    lanhe::Dialogs().ShowMessage(QString::fromUtf8(message));
    return false;
}

bool TPageBillEntry::CheckPrintable()
{
    // The household number is emptied by the save of a print: a second print finds it empty.
    if (ui->Edit1->text().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("您已经打印过了，请先关闭打印界面！"));
        return false;
    }
    return CheckFilled(ui->Edit42, "实收金额不能为空！") && CheckFilled(ui->Edit3, "单据编号不能为空！")
        && CheckFilled(ui->Edit2, "填单日期不能为空！");
}

bool TPageBillEntry::CheckPaidAndArea()
{
    if (ui->cbdy->currentText().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("是否收费不能为空！"));
        return false;
    }
    if (ui->cbssqy->currentText().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("所属区域不能为空！"));
        ui->cbssqy->setFocus();
        return false;
    }
    return true;
}

// The collector, meter reader and remarks of this bill are offered again for the next one.
void TPageBillEntry::WriteLastRemarks()
{
    GlobalSettings->str_skr = ui->ComboBox7->currentText();
    GlobalSettings->str_cbr = ui->ComboBox13->currentText();
    GlobalSettings->ss_sbzsm = ui->esbzsm->text();
    GlobalSettings->ss_dbzsm = ui->edbzsm->text();
    GlobalSettings->ss_wybzsm = ui->ewybz->text();
    GlobalSettings->ss_xmbzsm1 = ui->ComboBox15->currentText();
    GlobalSettings->ss_xmbzsm2 = ui->ComboBox17->currentText();
    GlobalSettings->ss_xmbzsm3 = ui->ComboBox19->currentText();
    GlobalSettings->SaveToIni();
}

void TPageBillEntry::ZeroEmptyFields(bool withSeqNo)
{
    // Every "0" recalculates the bill; the household's loss ratio cannot change meanwhile.
    const lanhe::GlobalFeeCalcContext::RatioHold hold(m_context);
    for (const char* name : ZeroWhenEmpty) {
        auto* field = LineEdit(QLatin1String(name));
        if ((withSeqNo || field != ui->exh) && field->text().isEmpty())
            Put(field, Zero);
    }
}

// Every value is converted before the database is touched, and the writes go in one
// transaction: a bill that cannot be saved leaves the stored bills and the page as they were.
bool TPageBillEntry::Save(bool askZeroReceived, lanhe::TakenNumber taken)
{
    lanhe::BillTexts texts;
    for (const QString& name : lanhe::BillControlNames())
        texts.insert(name, ControlText(name));
    try {
        const lanhe::BillValues bill = lanhe::ConvertBill(texts);
        if (askZeroReceived && bill.receivedAmount() == 0
            && !lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("实收金额为零，您确定要保存吗？")))
            return false;
        GlobalSettings->strdj1 = ui->Edit35->text();
        GlobalSettings->strdj2 = ui->Edit36->text();
        const QString shown = ui->Edit3->text();
        // A bill loaded for correction and still showing its number replaces the stored one.
        const bool corrected = m_loadedBill && m_loadedBillNumber == shown;
        const QString stored = lanhe::SaveBill(bill, corrected ? &*m_loadedBill : nullptr, taken);
        // A bill was stored under the number on the page meanwhile (by another counter, or by an
        // import numbered from the page): the operator writes the number on the paper slip and
        // must know the one the bill is filed under.
        if (stored != shown)
            lanhe::Dialogs().Inform(QStringLiteral("提示"),
                                    QStringLiteral("单据编号%1已被占用，本单据已保存为单据编号%2。").arg(shown, stored));
    } catch (const lanhe::StaleBillError& e) {
        // What the operator typed stays on the page.
        lanhe::Dialogs().ShowMessage(QString::fromUtf8(e.what()));
        return false;
    } catch (const lanhe::TakenBillNumberError& e) {
        lanhe::Dialogs().ShowMessage(QString::fromUtf8(e.what()));
        Put(ui->Edit3, lanhe::NextBillNumber());
        return false;
    } catch (const lanhe::BillSaveError& e) {
        lanhe::Dialogs().ShowMessage(QString::fromUtf8(e.what()), lanhe::TMessageIcon::Error);
        return false;
    }
    ForgetLoadedBill();
    GlobalSettings->str_skr = ui->ComboBox7->currentText();
    GlobalSettings->str_cbr = ui->ComboBox13->currentText();
    GlobalSettings->str_dwz = ui->Edit37->text();
    return true;
}

// After a printed bill is saved the page is emptied in place; the print command draws the number.
void TPageBillEntry::ResetAfterPrintSave()
{
    for (QLineEdit* field : {ui->Edit59, ui->Edit60, ui->Edit61, ui->Edit62, ui->Edit1})
        Put(field, QString());
    for (QLineEdit* field : {ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit10, ui->Edit11, ui->Edit12,
                             ui->Edit13, ui->Edit24, ui->Edit25})
        Put(field, QString());
    for (QComboBox* combo : {ui->cbssqy, ui->ComboBox7, ui->ComboBox13})
        Put(combo, QString());
    for (QLineEdit* field : {ui->Edit38, ui->Edit31, ui->Edit32, ui->Edit33, ui->Edit34, ui->Edit35, ui->Edit36,
                             ui->Edit41, ui->Edit42, ui->Edit43})
        Put(field, QString());
    PutSavedHeader();
    if (ui->exh->text().isEmpty())
        Put(ui->exh, Zero);
    ApplyCollectorRule();
    Put(ui->Edit43, Zero);
    PutRemarksAndEmptyRows();
}

void TPageBillEntry::ForgetLoadedBill()
{
    m_loadedBillNumber.clear();
    m_loadedBill.reset();
}

void TPageBillEntry::ShowNextBillNumber()
{
    Put(ui->Edit3, lanhe::NextBillNumber());
    ForgetLoadedBill();
}

// ---------------------------------------------------------------------------------------------
// A stored bill for correction

namespace {

// Columns of a stored bill in the order they come onto the page; "number" columns show "0"
// for Null, the others an empty text.
struct StoredColumn
{
    const char* column;
    const char* control;
    bool number;
};

const StoredColumn StoredBillColumns[] = {
    {"ssqy", "cbssqy", false}, {"yhbh", "Edit1", false}, {"yhmc", "Edit38", false}, {"drq", "Edit2", false},
    {"djh", "Edit3", false}, {"qm1", "Edit5", false}, {"zm1", "Edit6", false}, {"cjdl1", "Edit7", false},
    {"je1", "Edit8", false}, {"ss1", "Edit31", false}, {"hj1", "Edit33", false}, {"dj1", "Edit35", false},
    {"qm3", "Edit66", true}, {"zm3", "Edit65", true}, {"cjdl3", "Edit67", true}, {"je3", "Edit71", true},
    {"ss3", "Edit68", true}, {"hj3", "Edit69", true}, {"dj3", "Edit70", true},
    {"qm2", "Edit10", false}, {"zm2", "Edit11", false}, {"cjdl2", "Edit12", false}, {"je2", "Edit13", false},
    {"ss2", "Edit32", false}, {"hj2", "Edit34", false}, {"dj2", "Edit36", false},
    {"ysje", "Edit24", false}, {"zje", "Edit44", false}, {"skr", "ComboBox7", false}, {"cbr", "ComboBox13", false},
    {"scjy", "Edit41", false}, {"bcjy", "Edit43", false}, {"nf", "ComboBox5", false}, {"yf", "ComboBox6", false},
    {"mj", "Edit59", true}, {"dj", "Edit60", true}, {"wysl", "Edit61", true}, {"wyje", "Edit62", true},
    {"wybzsm", "ewybz", false},
    {"kxnr1", "ComboBox14", false}, {"kxlb1", "ComboBox15", false}, {"kxje1", "Edit45", true},
    {"kxnr2", "ComboBox16", false}, {"kxlb2", "ComboBox17", false}, {"kxje2", "Edit46", true},
    {"kxnr3", "ComboBox18", false}, {"kxlb3", "ComboBox19", false}, {"kxje3", "Edit47", true},
    {"bzsm", "Memo1", false}, {"ysje", "Edit24", false},
};

// After the recalculation: what was received and the remarks, as stored.
const StoredColumn StoredPayment[] = {
    {"ssje", "Edit42", false}, {"dyf", "cbdy", false}, {"sbzsm", "esbzsm", false},
    {"dbzsm", "edbzsm", false}, {"dbzsm3", "Edit72", false},
};

const StoredColumn StoredPropertyFee[] = {
    {"mj", "Edit59", true}, {"dj", "Edit60", true}, {"wysl", "Edit61", true}, {"wyje", "Edit62", true},
    {"wybzsm", "ewybz", false},
};

} // namespace

void TPageBillEntry::LoadStoredBill(const TQuery& bill)
{
    EndsOnRefusal([&] {
        auto put = [&](const StoredColumn& c) {
            const QString column = QLatin1String(c.column);
            const QString text = c.number ? lanhe::NumberText(bill.FieldByName(column)) : bill.AsString(column);
            const QString control = QLatin1String(c.control);
            if (auto* edit = qobject_cast<QLineEdit*>(Control(control)))
                Put(edit, text);
            else if (auto* combo = qobject_cast<QComboBox*>(Control(control)))
                Put(combo, text);
            else
                ui->Memo1->setPlainText(text);
            if (control == QLatin1String("Edit3"))
                m_loadedBillNumber = text;
        };
        // The bill as it was read, so that its save finds out whether another counter changed it.
        m_loadedBill = lanhe::TBillAsRead::FromRow(bill, bill.RecNo());
        for (const StoredColumn& c : StoredBillColumns)
            put(c);
        comjeClick();
        for (const StoredColumn& c : StoredPayment)
            put(c);
        const bool propertyFee = bill.AsFloat(QStringLiteral("wyje")) != 0;
        ui->gb1->setVisible(propertyFee);
        if (propertyFee) {
            for (const StoredColumn& c : StoredPropertyFee)
                put(c);
        } else {
            for (QLineEdit* field : {ui->Edit59, ui->Edit60, ui->Edit61, ui->Edit62})
                Put(field, Zero);
            Put(ui->ewybz, QString());
        }
        TQuery& q = dbhouse->qy;
        q.Close();
        q.ClearSql();
        q.AddSql(QStringLiteral("select * from x_yhmcb where yhbh= :yhbh "));
        q.ParamByName(QStringLiteral("yhbh"), ui->Edit1->text());
        q.Open();
        Put(ui->exh, QString::number(q.IsEmpty() ? 0 : q.AsInteger(QStringLiteral("xh"))));
        q.Close();
    });
}
