/*
 * Household lookup, date picking, filter conditions, guarded query runs and guarded export, shared
 * by the query pages. Each helper works only on the field, button, grid or query it is handed. The
 * exception is LookupHousehold, which runs its search on the shared query dbhouse->qdcyh and
 * leaves it open.
 */
#include "queries/QuerySteps.h"

#include "billing/DatePicker.h"
#include "billing/HouseholdPicker.h"
#include "common/Rights.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace lanhe {

void LookupHousehold(QLineEdit& field, QWidget* owner)
{
    TQuery& q = dbhouse->qdcyh;
    // Closing first lets the new SQL and parameters take effect on a fresh run. The query stays
    // open afterwards, so the field can read yhbh from its current record.
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb where (yhmc like :yhmc or pyzjh like :pyzjh or yhbh like :yhbh ) "));
    // Typed text "12" becomes "12%", so it matches by prefix on all three columns. An empty field
    // gives "%", which matches every row and so opens the picker whenever there are at least two
    // rows.
    const QString prefix = field.text() + u'%';
    for (const char* name : {"yhmc", "pyzjh", "yhbh"})
        q.ParamByName(QLatin1String(name), prefix);
    q.Open();
    if (q.IsEmpty())
        return;
    // With exactly one match the field takes that row's yhbh directly. With several, it takes yhbh
    // from whatever record is current after the picker closes with mrYes.
    if (q.RecordCount() > 1) {
        TFormdcyh picker(owner);
        if (ExecModal(picker) != TFormdcyh::mrYes)
            return;
    }
    field.setText(q.AsString(QStringLiteral("yhbh")));
}

void PickDate(QLineEdit& field, QAbstractButton& button, QWidget* focusTo, QWidget* owner)
{
    struct Hide
    {
        QAbstractButton& button;
        // The destructor runs on every exit from PickDate: a cancelled picker, an accepted one, or
        // an exception out of ExecModal.
        ~Hide() { button.setVisible(false); }
    } hide{button};
    TBrDateForm picker(owner);
    if (ExecModal(picker) != QDialog::Accepted)
        return;
    field.setText(picker.SelectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (focusTo)
        focusTo->setFocus();
}

void AddCondition(TQuery& query, const QString& sql, const QString& parameter, const QVariant& value)
{
    query.AddSql(sql);
    query.ParamByName(parameter, value);
}

void ListOrEmpty(TQuery& result, std::initializer_list<TResultGrid*> grids, const std::function<void()>& query)
{
    try {
        query();
    } catch (...) {
        for (TResultGrid* grid : grids)
            grid->SetFooterVisible(false);
        result.Close();
        // The error is rethrown after the cleanup, so the caller still sees and reports it.
        throw;
    }
}

void ExportListed(const TResultGrid& grid)
{
    if (!HasRight(QStringLiteral("明细汇总及导出")))
        return;
    const TQuery* q = grid.Query();
    // A grid without a query, or with a closed or empty one, gives no export. This check comes
    // after the rights check, so an operator without the right never reaches it.
    if (!q || !q->Active() || q->IsEmpty())
        return;
    ExportGridToFile(grid);
}

} // namespace lanhe
