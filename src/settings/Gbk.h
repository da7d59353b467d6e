#pragma once
#include <QByteArray>
#include <QString>

// The one place where text meets the GBK code page of the old system's files
// (Excel files, pinyin tables, INI files carried over).
namespace lanhe {

// Characters GBK cannot hold become '?'.
QByteArray ToGbk(QStringView text);
// The same bytes written at out, which has room for two per UTF-16 unit (no GBK character is
// longer): a writer of many texts encodes them in place. Returns the end of the bytes written.
char* WriteGbk(QStringView text, char* out);
QString FromGbk(QByteArrayView bytes);
bool IsValidUtf8(QByteArrayView bytes);

} // namespace lanhe
