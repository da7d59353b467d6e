/*
 * Builds the designer dialog on the given parent widget.
 */
#include "reports/ReportDesigner.h"
namespace lanhe::report {
TReportDesigner::TReportDesigner(TReport&, QWidget* parent) : QDialog(parent) {}
}
