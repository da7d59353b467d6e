#pragma once
#include "printing/PrintTables.h"

#include <QString>

class QWidget;
namespace lanhe::report { class TReport; }

// The last step of every print and the bill template of the paper layout.
namespace lanhe::printing {

// Closes the dataset under the table's report dataset, then loads the template file (named
// relative to the program folder, "report/st.rpt") into the main window's report component and
// shows the modal preview over the table's rows; returns when the preview is closed. A missing
// or unreadable template is named in a message and opens no preview: false. BatchPrintFlag is
// the one BeginPrint set; the report's PreviewPrintHook, installed by the main window, reads it.
// Once the preview is closed the table's rows are stored for the next run (KeepConnectionTable);
// a store that fails leaves the stored rows of an earlier print and is not reported.
bool ShowPrintPreview(report::TReport& report, TPrintTable table, const QString& templateFile,
                      QWidget* parent = nullptr);

// The bill template for the bill prints by INI key strdydx: "1" st.rpt (241 x 93 mm), "3" st2.rpt
// (A4, two copies of one bill), "9" st3.rpt (58 mm receipt), anything else st4.rpt (A4, three
// bills). Exact comparison: " 1" is not "1".
QString BillTemplateFile(const QString& strdydx);
// The same for the design command ("报表设计"), where "9" too gives st4.rpt.
QString BillDesignTemplateFile(const QString& strdydx);

// Templates of the ledger and of the meter-reading sheets.
inline const QString LedgerTemplateFile = QStringLiteral("report/sttzd22.rpt");
inline const QString MeterSheetTemplateFile = QStringLiteral("report/sttzd2.rpt");

} // namespace lanhe::printing
