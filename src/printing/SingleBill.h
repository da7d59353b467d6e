#pragma once
#include "printing/PrintTables.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace lanhe::printing {

// Names of the entry page's controls whose texts SingleBillPrintRow reads.
const QStringList& SingleBillControlNames();

// The tb_fhzb row of the bill on the entry page ("打印并保存"), from the page's texts by control
// name and the report title (INI key ss_gsmc). Water and lighting readings print as typed (0012
// stays 0012), power readings as the short text of their number (12.50 prints 12.5); a zero prints
// nothing; prices "0.000", amounts "0.00"; the received amount "0" when zero; dyf always "否".
// Throws ConversionError for a number field whose text is not a number.
TPrintRow SingleBillPrintRow(const QHash<QString, QString>& texts, const QString& gsmc);

} // namespace lanhe::printing
