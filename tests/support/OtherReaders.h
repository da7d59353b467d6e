#pragma once
// Programs other than ours that read back the files we write: Python (xlrd, csv, html.parser)
// and the office suite's converter.
#include <QString>
#include <QStringList>

// Standard output of a program, or a null text when it could not run or failed.
QString RunProgram(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

// Output of a Python script run with the arguments; null when it failed.
QString RunPython(const QString& script, const QStringList& arguments = {});
bool HasPythonModule(const QString& module);

// Converts a file with the office suite ("csv:Text - txt - csv (StarCalc):44,34,76", "txt") into
// the folder; the path of the converted file, or a null text when the suite is missing or failed.
// Each call uses a profile of its own below the folder, so parallel tests do not collide.
QString OfficeConvert(const QString& file, const QString& target, const QString& extension, const QString& folder);
