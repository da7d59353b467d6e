#pragma once
#include "workbook/BiffRecords.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lanhe {

// One read-only byte stream over a workbook file, whether a compound file's "Workbook"/"Book"
// stream or a plain BIFF file. The stream is held whole in memory; every read is bounded by it.
class TWorkbookStream
{
public:
    TExcelVersion OpenWorkbookFile(const QString& fileName);
    TExcelVersion OpenCompoundWorkbook(QByteArray data);
    TExcelVersion OpenPlainBiffFile(QByteArray data);
    // Bytes actually read; fewer than count only at the end of the stream.
    qint64 ReadStreamBytes(void* buffer, qint64 count);
    qint64 ReadRecordHeader(void* header)
    {
        // Inline: every record starts here.
        if (m_size - m_position < 4)
            return ReadStreamBytes(header, 4);
        std::memcpy(header, m_data.constData() + m_base + m_position, 4);
        m_position += 4;
        return 4;
    }
    // The next bytes in place (fewer than count only at the end of the stream); they stay valid
    // until the stream is closed.
    QByteArrayView ReadStreamView(qint64 count)
    {
        if (count <= 0 || m_position >= m_size)
            return {};
        const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(count), m_size - m_position);
        const QByteArrayView view(m_data.constData() + m_base + m_position, qsizetype(n));
        m_position += n;
        return view;
    }
    // Origin 0: from the start, 1: from the current position, 2: from the end.
    std::uint32_t SeekData(qint64 offset, int origin);
    std::uint32_t StreamPosition() const { return static_cast<std::uint32_t>(m_position); }
    std::uint64_t StreamSize() const { return m_size; }
    void CloseWorkbookFile();

private:
    QByteArray m_data; // the plain file, or the compound file or a copy of its workbook stream
    std::uint64_t m_base = 0; // where the stream starts in m_data
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

} // namespace lanhe
