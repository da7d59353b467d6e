#pragma once
#include <QString>
#include <QVariantHash>

class TQuery;
class TRowInsert;

// The print tables that every print of bills, ledgers and meter-reading sheets fills before its
// template lays the rows out. Plain code over the data module dbhouse (no widgets):
//
//   BeginPrint(table, batch);                  // BatchPrintFlag set, the table emptied
//   InsertBillRow(row) / InsertLedgerLine(row) / InsertMeterSheetLine(row), once per row, by
//   column name; the batches of thousands of rows (the batch of bills, the ledger, the meter
//   sheets) run the same inserts (BillInsertSql, ...) through a TRowInsert, values in order;
//   ShowPrintPreview(report, table, file)      // printing/PrintPreview.h: closes the dataset
//                                               // under the report dataset, then the preview
//
// The rows keep their insert order (key iid), which is the order the report shows them in. Each
// table is the connection's own (CreateConnectionTables in data/Schema.h): what this counter
// fills is what its report reads, whatever the other counters print meanwhile.
// Database errors throw TDbError; the table then holds the rows inserted so far.
namespace lanhe::printing {

enum class TPrintTable
{
    Bills,        // tb_fhzb, report dataset qkdst_s over qkdst, emptied by qdel, filled by qin
    Ledger,       // x_tzdyb, report dataset qkdtz_s over qkdtz, emptied and filled by qup / qins
    MeterSheet,   // x_cbmxb, report dataset qkdcb_s over qkdcb, emptied and filled by qup / qins
};

// Values of one row by column name. A column missing from the row, or a name the table does
// not have, throws TDbError before anything is written.
//
// Into a text column a number is written as its text: a double as the number field shows it
// (FloatToStr: 120 -> "120", 2.5 -> "2.5"), an integer in decimal; never the database's text of
// a double ("120.0"). Give the text yourself where the print formats it (FixedText). A QDate
// is written "yyyy-MM-dd"; an invalid QVariant is Null. Number columns take numbers as given.
using TPrintRow = QVariantHash;

// Every print starts here: BatchPrintFlag (false only for the single bill of the entry page,
// whose preview then saves the bill when it prints), then the table emptied.
void BeginPrint(TPrintTable table, bool batch);
// "delete from tb_fhzb " / "delete from x_tzdyb  " / "delete from x_cbmxb  ".
void EmptyPrintTable(TPrintTable table);

// One bill into tb_fhzb through qin: all 59 columns (djh ... dbzsm3); kxje1-kxje3 are numbers.
void InsertBillRow(const TPrintRow& row);
// One ledger line into x_tzdyb through qins: dyrq, hh, hm, zm1, qm1, cjdl, shsl, hjsl, dj, je,
// bzsm, sfsf and jesum. A row without "jesum" is a subtotal line and leaves jesum Null.
void InsertLedgerLine(const TPrintRow& row);
// One meter line into x_cbmxb through qins: yhbh, yhmc, lxdh, sqcs, bqcs, shsl, hjsl, xmmc, ixh, dysj.
void InsertMeterSheetLine(const TPrintRow& row);

// Closes the dataset under the table's report dataset (qkdst, qkdtz, qkdcb): the next preview
// reads the table as it now stands instead of the rows of an earlier print.
void ClosePrintDataset(TPrintTable table);

// The bill insert of qin: all 59 columns of tb_fhzb by name, in the order of its six lines.
QString BillInsertSql();
// The ledger line's insert of qins, with jesum or, for a subtotal line, without.
QString LedgerInsertSql(bool withSum);
// The meter-sheet line's insert of qins.
QString MeterSheetInsertSql();

// The cells of one fetched row, read as the print code reads a bill: a number, Null as 0; a text,
// Null as "". A number or a text as the database gave it is read in place, anything else through
// its QVariant, so the values are those of TQuery::Value. Columns are given by index (FieldIndex,
// looked up once a print); -1, a column the result lacks, reads as Null.
class TFetchedCells
{
public:
    TFetchedCells(const TQuery& query, int row) : m_query(query), m_row(row) {}
    double Number(int column) const;
    qlonglong Whole(int column) const;   // a number as QVariant::toLongLong takes it
    bool IsNull(int column) const;
    QString String(int column) const;
    // The text into the insert's next parameter, without a string of its own where it is UTF-8.
    void PutText(TRowInsert& insert, int column) const;

private:
    const TQuery& m_query;
    int m_row;
};

// Texts of numbers as the prints write them.
// The shortest text of a number (general format, up to 15 significant digits): 120, 2.5, 0.
QString ShortText(double value);
// Fixed decimals without thousands separator: FixedText(35, 2) is "35.00", FixedText(2.5, 3) "2.500".
// Decimals from 0 to MaxFixedDecimals.
QString FixedText(double value, int decimals);
// The same text as Latin-1 characters at `out`, which has room for FixedCharsRoom; returns how
// many were written.
inline constexpr int MaxFixedDecimals = 15;
inline constexpr int FixedCharsRoom = 310 + MaxFixedDecimals + 2;   // 10^308 has 309 digits, a sign and a point
qsizetype FixedChars(double value, int decimals, char* out);
// The same, but an empty text for 0: a bill shows nothing where a charge is zero.
QString ShortTextOrBlank(double value);
QString FixedTextOrBlank(double value, int decimals);

} // namespace lanhe::printing
