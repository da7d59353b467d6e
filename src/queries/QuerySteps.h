#pragma once

#include <QString>
#include <QVariant>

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

// "导出Excel" of a query page: needs the right "明细汇总及导出"; a closed or empty result
// exports nothing.
void ExportListed(const TResultGrid& grid);

} // namespace lanhe
