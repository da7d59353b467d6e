#pragma once
#include "workbook/BiffRecords.h"
#include "workbook/WorkbookFile.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace lanhe {

// One read-only byte stream over a workbook file, whether a compound file's "Workbook"/"Book"
// stream or a plain BIFF file. The file is read a window at a time as the stream goes on, so a
// workbook costs its cells in memory, not its file as well; every read is bounded by the stream.
class TWorkbookStream
{
public:
    TExcelVersion OpenWorkbookFile(const QString& fileName);
    // Bytes actually read; fewer than count only at the end of the stream.
    qint64 ReadStreamBytes(void* buffer, qint64 count);
    qint64 ReadRecordHeader(void* header)
    {
        // Inline: every record starts here.
        if (m_position < m_windowStart || m_position + 4 > m_windowEnd)
            return ReadStreamBytes(header, 4);
        std::memcpy(header, Window(m_position), 4);
        m_position += 4;
        return 4;
    }
    // The next bytes in place (fewer than count only at the end of the stream). A view stays
    // valid until the stream moves on past the next MarkRecord and reads beyond its window, or
    // is closed: a record's data may be used while the records that follow it are read ahead.
    QByteArrayView ReadStreamView(qint64 count)
    {
        if (count <= 0 || m_position >= m_size)
            return {};
        const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(count), m_size - m_position);
        if (m_position < m_windowStart || m_position + n > m_windowEnd)
            Fill(n);
        const QByteArrayView view(Window(m_position), qsizetype(n));
        m_position += n;
        return view;
    }
    // The record at the position when it lies whole in the window and holds at most `most`
    // bytes, as most do: its id and data in place, the position moved past it. False, with
    // nothing moved, for any other record.
    bool ReadWholeRecord(std::uint16_t& id, QByteArrayView& data, std::uint16_t most)
    {
        if (m_position < m_windowStart || m_position + 4 > m_windowEnd)
            return false;
        const char* header = Window(m_position);
        const std::uint16_t length = qFromLittleEndian<quint16>(header + 2);
        if (length > most || m_position + 4 + length > m_windowEnd)
            return false;
        id = qFromLittleEndian<quint16>(header);
        data = QByteArrayView(header + 4, length);
        m_position += 4 + length;
        return true;
    }
    // A record starts at the current position: the bytes before it are no longer needed.
    void MarkRecord() { m_mark = m_position; }
    // Origin 0: from the start, 1: from the current position, 2: from the end.
    std::uint32_t SeekData(qint64 offset, int origin);
    std::uint32_t StreamPosition() const { return static_cast<std::uint32_t>(m_position); }
    std::uint64_t StreamSize() const { return m_size; }
    void CloseWorkbookFile();

private:
    // A run of the stream that lies in one piece in the file.
    struct TRun
    {
        std::uint64_t Start = 0;  // stream position
        std::uint64_t Offset = 0; // file offset
        std::uint64_t Size = 0;
    };

    const char* Window(std::uint64_t position) const { return m_window.get() + (position - m_windowStart); }
    // Brings the window to hold the next n bytes, keeping what lies from the mark on.
    void Fill(std::uint64_t n);
    void ReadRange(std::uint64_t from, char* out, std::uint64_t count) const;
    TExcelVersion OpenCompoundWorkbook();
    TExcelVersion OpenPlainBiffFile();

    std::unique_ptr<TWorkbookFile> m_file;
    std::vector<TRun> m_runs;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_mark = 0;
    // The window and the one before it: views into the previous window stay valid while the
    // current one is filled.
    std::unique_ptr<char[]> m_window, m_previous;
    std::uint64_t m_capacity = 0, m_previousCapacity = 0;
    std::uint64_t m_windowStart = 0, m_windowEnd = 0;
};

} // namespace lanhe
