/*
 * A fixed-size dialog for choosing one household from dbhouse->qdcyh, whose rows the caller leaves
 * open. On showing, it fills the area combo with its signals blocked, so the caller's rows stay.
 * Typing in Edit1 or editing the area clicks BitBtn3, which reopens qdcyh filtered by a substring
 * and, unless the area is AllAreas, by area. Enter on the grid or a double-click on its viewport
 * clicks BitBtn1 (done(mrYes)), but only while qdcyh is open and has rows. Escape and BitBtn2 give
 * mrNo.
 */
#include "billing/HouseholdPicker.h"
#include "ui_HouseholdPicker.h"

#include "common/widgets/Guarded.h"
#include "data/dbware.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace {
// The combo's first entry; while it is the area text, the search has no area condition.
const QString AllAreas = QStringLiteral("所有");
} // namespace

TFormdcyh::TFormdcyh(QWidget* parent) : QDialog(parent), ui(new Ui::TFormdcyh)
{
    ui->setupUi(this);
    // Only a title bar: the dialog has no close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    // Centred on the available area of the screen the dialog is on.
    move(screen()->availableGeometry().center() - rect().center());

    // Typed area text is not completed to a listed area, so each keystroke searches with exactly
    // what was typed.
    ui->cbssqy->setCompleter(nullptr);
    ui->DBGrid1->SetColumns({{"xh", "序号"},
                             {"ssqy", "小区名称"},
                             {"yhbh", "户号"},
                             {"yhmc", "户名"},
                             {"sdj", "水单价"},
                             {"ddj", "电单价"},
                             {"mj", "面积"},
                             {"dj", "物业单价"},
                             {"sfmj", "是否按面积算物业费"},
                             {"pyzjh", "拼音助记符"}});
    ui->DBGrid1->SetQuery(&dbhouse->qdcyh);
    // Each wheel notch over the focused grid moves to the next or previous household.
    ui->DBGrid1->SetWheelStepsRows(true);
    // Key presses arrive at the grid itself and double-clicks at its viewport, so both are
    // filtered.
    ui->DBGrid1->installEventFilter(this);
    ui->DBGrid1->viewport()->installEventFilter(this);

    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] { done(mrNo); });
    lanhe::ConnectGuarded(ui->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ui->cbssqy, &QComboBox::editTextChanged, this, [this] { cbssqyChange(); });
}

TFormdcyh::~TFormdcyh() = default;

void TFormdcyh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows sent by the window system, such as restoring a minimised window, do not refill the
    // area list.
    if (!event->spontaneous())
        lanhe::RunGuarded([this] { FormShow(); });
}

void TFormdcyh::FormShow()
{
    ui->DBGrid1->setFocus();
    // The area list is filled without searching: the grid keeps the caller's households.
    const QSignalBlocker quiet(ui->cbssqy);
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_ssqyb order by ssqy "));
    q.Open();
    ui->cbssqy->clear();
    ui->cbssqy->addItem(AllAreas);
    for (q.First(); !q.Eof(); q.Next())
        ui->cbssqy->addItem(q.AsString(QStringLiteral("ssqy")));
    q.Close();
    // Still blocked, so setting the text starts no search.
    ui->cbssqy->setEditText(AllAreas);
}

void TFormdcyh::BitBtn3Click()
{
    TQuery& q = dbhouse->qdcyh;
    q.Close();
    q.ClearSql();
    // The three alternatives are in parentheses so that the area condition added with "and"
    // applies to all of them.
    q.AddSql(QStringLiteral("select * from x_yhmcb where (yhmc like :yhmc or pyzjh like :pyzjh or yhbh like :yhbh)  "));
    // A substring of the name, the pinyin initials or the household number.
    const QString pattern = QStringLiteral("%") + ui->Edit1->text() + QStringLiteral("%");
    q.ParamByName(QStringLiteral("yhmc"), pattern);
    q.ParamByName(QStringLiteral("pyzjh"), pattern);
    q.ParamByName(QStringLiteral("yhbh"), pattern);
    const QString area = ui->cbssqy->currentText();
    if (area != AllAreas) {
        q.AddSql(QStringLiteral(" and ssqy= :ssqy "));
        q.ParamByName(QStringLiteral("ssqy"), area);
    }
    q.AddSql(QStringLiteral(" order by xh,ssqy "));
    q.Open();
}

void TFormdcyh::Edit1Change() { ui->BitBtn3->click(); }

void TFormdcyh::cbssqyChange() { ui->BitBtn3->click(); }

void TFormdcyh::DBGrid1DblClick() { ChooseCurrentRow(); }

bool TFormdcyh::DBGrid1KeyPress(int key)
{
    // Any other key returns false and reaches the grid.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    ChooseCurrentRow();
    return true;
}

void TFormdcyh::ChooseCurrentRow()
{
    const TQuery& q = dbhouse->qdcyh;
    // A closed or empty list chooses nothing, so mrYes always comes with a current row.
    if (q.Active() && !q.IsEmpty())
        ui->BitBtn1->click();
}

// Escape ends with mrNo rather than QDialog's own rejected code, which is 0.
void TFormdcyh::reject() { done(mrNo); }

bool TFormdcyh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress)
        return DBGrid1KeyPress(static_cast<QKeyEvent*>(event)->key());
    if (watched == ui->DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        DBGrid1DblClick();
    return QDialog::eventFilter(watched, event);
}
