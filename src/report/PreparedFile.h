#pragma once
#include "report/ReportEngine.h"

#include <QString>

// A prepared report kept in a file (the preview's "保存" and "打开"): its template and its laid-out
// pages, so it prints again as it was, whatever the print tables and templates hold by then.
// The format is described in docs/report-templates.md.
namespace lanhe::report {

// Writes the file in one piece: a failed write leaves an earlier file of that name as it was.
bool WritePreparedReport(const QString& path, const TPreparedReport& report, QString* error = nullptr);
// Reads a file written by WritePreparedReport. Every value is checked where it is read; a file
// that is not one, or damaged, gives false with the reason and leaves `out` as it was.
bool ReadPreparedReport(const QString& path, TPreparedReport& out, QString* error = nullptr);

} // namespace lanhe::report
