#pragma once
#include <QByteArray>

namespace lanhe::biff8 {

class TSharedStrings;

// Workbook globals: code page, window, fonts, formats, the one sheet and the shared strings.
QByteArray Globals(const TSharedStrings& strings);

} // namespace lanhe::biff8
