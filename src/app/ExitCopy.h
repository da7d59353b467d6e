#pragma once
#include <QDateTime>
#include <QString>

namespace lanhe {

// Name of the copy of the database made at exit: the date and hour "yyyyMMddHH" of `now`,
// then "qmkdemo.db". One name per clock hour, so a later exit in the same hour replaces it.
QString ExitCopyName(const QDateTime& now);

// Closes the connection and takes a checked snapshot of the database of the program folder into
// `folder` under ExitCopyName(now), replacing an earlier copy of that hour. A missing folder is created
// (one level only). The copy is readable and writable by its owner only. Nothing here may stop
// the program from ending: every failure is passed over silently.
void MakeExitCopy(const QString& folder, const QDateTime& now) noexcept;

} // namespace lanhe
