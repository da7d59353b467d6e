#pragma once
#include "common/TableFiles.h"

namespace lanhe {

class TXlsFile;

// The table as RTF on landscape A4 pages. Each column is as wide as its widest text, or as its
// widest word where a long text wraps; columns that do not fit beside each other on the page go
// on over further pages, so a wide grid is printed in bands of columns, each with every row.
void WriteRtfTable(TXlsFile& out, const TExportTable& table);

} // namespace lanhe
