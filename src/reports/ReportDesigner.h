/*
 * Declares the designer dialog, a QDialog built over a report.
 */
#pragma once
#include <QDialog>

namespace lanhe::report {
class TReport;
class TReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TReportDesigner(TReport& report, QWidget* parent = nullptr);
};
}
