#pragma once
#include "common/TableFiles.h"

namespace lanhe {

class TXlsFile;

// A workbook of one sheet: the titles in row 0, the rows below them and the footer under the
// last row. Numbers are number cells, every other value a shared string (UTF-16 where needed);
// a Null leaves its cell empty. The table must fit the sheet (ExportLimitError).
void WriteBiff8Workbook(TXlsFile& out, const TExportTable& table);

} // namespace lanhe
