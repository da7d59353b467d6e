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

class TCell
{
public:
    TCell(std::int32_t xf, std::uint32_t key) : XF(xf), Key(key) {}
    virtual ~TCell() = default;
    virtual TCellType CellType() const = 0;

    std::int32_t XF;  // cell format index; -1 for cells of records without one
    std::uint32_t Key;
};

class TBlankCell : public TCell
{
public:
    using TCell::TCell;
    TCellType CellType() const override { return ctBlank; }
};

class TFloatCell : public TCell
{
public:
    TFloatCell(std::int32_t xf, std::uint32_t key, double value) : TCell(xf, key), Value(value) {}
    TCellType CellType() const override { return ctFloat; }
    double Value;
};

class TStringCell : public TCell
{
public:
    TStringCell(std::int32_t xf, std::uint32_t key, std::int64_t index) : TCell(xf, key), Index(index) {}
    TCellType CellType() const override { return ctString; }
    std::int64_t Index; // into the shared-string table
};

class TBooleanCell : public TCell
{
public:
    TBooleanCell(std::int32_t xf, std::uint32_t key, std::uint8_t value) : TCell(xf, key), Value(value) {}
    TCellType CellType() const override { return ctBoolean; }
    std::uint8_t Value;
};

class TErrorCell : public TCell
{
public:
    TErrorCell(std::int32_t xf, std::uint32_t key, std::uint8_t index) : TCell(xf, key), ErrorIndex(index) {}
    TCellType CellType() const override { return ctError; }
    std::uint8_t ErrorIndex;
};

// A formula keeps its token bytes; only its cached result is ever shown.
class TFormulaCell : public TCell
{
public:
    TFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens) : TCell(xf, key), Tokens(std::move(tokens)) {}
    QByteArray Tokens;
};

class TNumberFormulaCell : public TFormulaCell
{
public:
    TNumberFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens, double value)
        : TFormulaCell(xf, key, std::move(tokens)), Value(value) {}
    TCellType CellType() const override { return ctNumberFormula; }
    double Value;
};

class TStringFormulaCell : public TFormulaCell
{
public:
    TStringFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens, QString value)
        : TFormulaCell(xf, key, std::move(tokens)), Value(std::move(value)) {}
    TCellType CellType() const override { return ctStringFormula; }
    QString Value;
};

class TBooleanFormulaCell : public TFormulaCell
{
public:
    TBooleanFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens, std::uint8_t value)
        : TFormulaCell(xf, key, std::move(tokens)), Value(value) {}
    TCellType CellType() const override { return ctBooleanFormula; }
    std::uint8_t Value;
};

class TErrorFormulaCell : public TFormulaCell
{
public:
    TErrorFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens, std::uint8_t index)
        : TFormulaCell(xf, key, std::move(tokens)), ErrorIndex(index) {}
    TCellType CellType() const override { return ctErrorFormula; }
    std::uint8_t ErrorIndex;
};

class TArrayFormulaCell : public TFormulaCell
{
public:
    TArrayFormulaCell(std::int32_t xf, std::uint32_t key, QByteArray tokens, double value, QByteArray arrayData)
        : TFormulaCell(xf, key, std::move(tokens)), Value(value), ArrayData(std::move(arrayData)) {}
    TCellType CellType() const override { return ctArrayFormula; }
    double Value;
    QByteArray ArrayData;
};

} // namespace lanhe
