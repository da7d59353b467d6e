#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TQuery;
class TResultGrid;

namespace lanhe {

// The ">>>" beside a household-number filter: the households whose name, pinyin initials or
// number begin with the typed text; one found fills in its number, several go to the household
// picker, none leaves the field as it is.
void LookupHousehold(QLineEdit& field, QWidget* owner);

// The ">>>" beside a date filter: the date picker; a chosen date goes into the field as
// "yyyy-MM-dd" and the focus to focusTo (when given). The button is hidden however the picker ends.
void PickDate(QLineEdit& field, QAbstractButton& button, QWidget* focusTo, QWidget* owner);

// One condition of a query's filter: its SQL piece, then its parameter.
void AddCondition(TQuery& query, const QString& sql, const QString& parameter, const QVariant& value);

// Runs the query of a page. When it fails (a filter text that does not convert, a database
// error) the result is closed and the grids' footers switched off before the error goes on to
// the operator: no list of an earlier filter stays under the new one for the page's actions.
void ListOrEmpty(TQuery& result, std::initializer_list<TResultGrid*> grids, const std::function<void()>& query);

// "导出Excel" of a query page: needs the right "明细汇总及导出"; a closed or empty result
// exports nothing.
void ExportListed(const TResultGrid& grid);

} // namespace lanhe
