#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace lanhe {

// Cell type codes, as the cell text dispatches on them.
enum TCellType : std::uint8_t {
    ctBlank = 1,
    ctFloat = 4,
    ctString = 5,
    ctBoolean = 6,
    ctError = 7,
    ctNumberFormula = 8,
    ctStringFormula = 9,
    ctBooleanFormula = 10,
    ctErrorFormula = 11,
    ctArrayFormula = 12,
};

// Columns 0-255 and rows 0-65535 map to distinct keys; a wider column folds onto its low 8 bits.
constexpr std::uint32_t CellKey(std::uint32_t column, std::uint32_t row)
{
    return row * 256 + (column & 255);
}

// One cell in 8 bytes, kept by value in its sheet's cell store, which knows its row: a payment
// file holds a million cells and more, so a cell is no object of its own.
struct TCell
{
    std::uint32_t ColumnBits : 8 = 0;
    std::uint32_t TypeBits : 4 = 0;    // TCellType
    std::uint32_t FormatBits : 17 = 0; // the cell format index (0 to 65535) + 1; 0 for cells of records without one
    std::uint32_t ApartBit : 1 = 0;    // a ctFloat's Value indexes the store's numbers instead of being an RK value
    // ctFloat: the RK value (or index); ctString: into the shared strings; formulas: into the
    // sheet's formulas; ctBoolean: the value; ctError: the error-value index.
    std::uint32_t Value = 0;

    static TCell Of(std::uint32_t column, TCellType type, std::int32_t xf, std::uint32_t value)
    {
        TCell cell;
        cell.ColumnBits = column & 0xFF;
        cell.TypeBits = type;
        cell.FormatBits = std::uint32_t(xf + 1);
        cell.Value = value;
        return cell;
    }
    std::uint32_t Column() const { return ColumnBits; }
    TCellType CellType() const { return static_cast<TCellType>(TypeBits); }
    bool IsFormula() const { return CellType() >= ctNumberFormula; }
    // The cell format index + 1, 0 for none.
    std::uint32_t Format() const { return FormatBits; }
    void SetFormat(std::uint32_t format) { FormatBits = format; }
    // The cell format index; -1 for none.
    int XF() const { return int(Format()) - 1; }
    bool Apart() const { return ApartBit; }
    void SetApart() { ApartBit = 1; }
};
static_assert(sizeof(TCell) == 8);

// What a formula cell keeps beyond its cell: its token bytes, its cached result (only the result
// is ever shown) and an array formula's ARRAY data.
struct TFormula
{
    QByteArray Tokens;
    double Number = 0;      // ctNumberFormula, ctArrayFormula
    std::uint8_t Byte = 0;  // ctBooleanFormula: the value; ctErrorFormula: the error-value index
    QString Text;           // ctStringFormula
    QByteArray ArrayData;   // ctArrayFormula
};

} // namespace lanhe
