#pragma once
#include <QFile>
#include <QString>

#include <cstdint>

namespace lanhe {

// The workbook file, open read-only while a workbook is read; its bytes are read where they are
// needed, so a large workbook is never held whole in memory.
class TWorkbookFile
{
public:
    // Raises "Cannot open file ..." with the system's reason.
    explicit TWorkbookFile(const QString& fileName);
    std::uint64_t Size() const { return m_size; }
    // `count` bytes from `offset`; what lies beyond the end of the file reads as zeros. Raises
    // the system's reason when the file cannot be read.
    void ReadAt(std::uint64_t offset, char* out, std::uint64_t count) const;

private:
    QFile m_file;
    std::uint64_t m_size = 0;
};

} // namespace lanhe
