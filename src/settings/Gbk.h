#pragma once
#include <QByteArray>
#include <QString>

// The one place where text meets the GBK code page of the old system's files
// (Excel files, pinyin tables, INI files carried over).
namespace lanhe {

// Characters GBK cannot hold become '?'.
QByteArray ToGbk(QStringView text);
QString FromGbk(QByteArrayView bytes);
bool IsValidUtf8(QByteArrayView bytes);

} // namespace lanhe
