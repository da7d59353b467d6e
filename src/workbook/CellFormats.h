#pragma once
#include "workbook/BiffRecords.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace lanhe {

// One XF record: which number format a cell's number is shown with. The other attributes are
// kept in the BIFF8 layout; nothing here shows them.
struct TCellFormat
{
    QString Name;
    std::int32_t FontIndex = 0;
    std::int32_t NumberFormatIndex = -1; // -1: none
    std::array<std::uint8_t, 16> Attributes{};
};

// The workbook's cell formats in XF order and the number-format strings they point at.
class TCellFormats
{
public:
    static const std::array<const char*, 50> BuiltinNumberFormats;

    TCellFormats();

    int Count() const { return int(m_formats.size()); }
    TCellFormat& AddCellFormat();
    const TCellFormat& CellFormatAt(int index) const;
    // The string at a list position; raises the list's index error outside the list.
    const QString& NumberFormatString(int index) const;
    int NumberFormatCount() const { return int(m_numberFormats.size()); }

    void AddBuiltinNumberFormats();
    void ClearCellFormats();
    void ResetCellFormats();
    void SetNumberFormatAt(const QString& text, int index);
    void AppendNumberFormat(const QString& text);

    void ReadXF8(const TRecord& rec);
    void ReadXF5(const TRecord& rec);
    void ReadXF4(const TRecord& rec);

    // Changes with every change made through this class, so what is worked out from the formats
    // can be kept until they change.
    std::uint64_t Generation() const { return m_generation; }

private:
    std::vector<TCellFormat> m_formats;
    QStringList m_numberFormats;
    std::uint64_t m_generation = 0;
};

} // namespace lanhe
