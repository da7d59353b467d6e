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

// One cell in 16 bytes, kept by value in its sheet's cell store: a payment file holds a
// million cells and more, so a cell is no object of its own.
struct TCell
{
    std::uint32_t Key;
    std::int32_t XF : 24;   // cell format index; -1 for cells of records without one
    std::uint32_t Type : 8; // TCellType
    union {
        double Number;       // ctFloat
        std::uint32_t Index; // ctString: into the shared strings; formulas: into the sheet's formulas
        std::uint8_t Byte;   // ctBoolean: the value; ctError: the error-value index
    };

    TCellType CellType() const { return static_cast<TCellType>(Type); }
    bool IsFormula() const { return Type >= ctNumberFormula; }
};
static_assert(sizeof(TCell) == 16);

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
