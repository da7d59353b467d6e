#include "workbook/WorkbookStream.h"

#include "workbook/CompoundFile.h"
#include "workbook/WorkbookMessages.h"

#include <algorithm>
#include <cstring>

namespace lanhe {

namespace {

// The window read from the file at a time.
constexpr std::uint64_t kWindow = 256 * 1024;
// How far behind the position the mark is kept: a record and the few it reads ahead (a record
// holds at most 65,535 bytes).
constexpr std::uint64_t kKeepBehind = 4 * (65535 + 4);

} // namespace

TExcelVersion TWorkbookStream::OpenWorkbookFile(const QString& fileName)
{
    CloseWorkbookFile();
    m_file = std::make_unique<TWorkbookFile>(fileName);
    return TCompoundFile::IsCompoundFile(*m_file) ? OpenCompoundWorkbook() : OpenPlainBiffFile();
}

TExcelVersion TWorkbookStream::OpenCompoundWorkbook()
{
    const TCompoundFile compound(*m_file);
    const TCompoundFile::TElement* book = nullptr;
    const TCompoundFile::TElement* workbook = nullptr;
    for (const auto& el : compound.RootElements()) {
        if (el.Name == QLatin1String("Book"))
            book = &el;
        else if (el.Name == QLatin1String("Workbook"))
            workbook = &el;
    }
    if (!book && !workbook)
        throw EWorkbookError(QString::fromLatin1(MsgNotExcelWorkbook));
    const auto* chosen = workbook ? workbook : book;
    TCompoundFile::TStreamMap map;
    try {
        map = compound.OpenStream(*chosen);
    } catch (const EWorkbookError& e) {
        throw EWorkbookError(QString::fromLatin1(MsgCannotOpenStream).arg(chosen->Name, e.Message()));
    }
    // Sectors that follow each other in the file (as writers lay them out) are read as one run.
    for (std::size_t i = 0; i < map.Offsets.size(); ++i) {
        const std::uint64_t start = std::uint64_t(i) * map.Unit;
        const std::uint64_t size = std::min<std::uint64_t>(map.Unit, map.Size - start);
        if (!m_runs.empty() && m_runs.back().Offset + m_runs.back().Size == map.Offsets[i])
            m_runs.back().Size += size;
        else
            m_runs.push_back({start, map.Offsets[i], size});
    }
    m_size = map.Size;
    return workbook ? xvExcel97 : xvExcel50;
}

TExcelVersion TWorkbookStream::OpenPlainBiffFile()
{
    m_size = m_file->Size();
    m_runs.push_back({0, 0, m_size});
    unsigned char head[2] = {0, 0};
    if (m_size >= 2)
        m_file->ReadAt(0, reinterpret_cast<char*>(head), 2);
    const std::uint16_t first = static_cast<std::uint16_t>(head[0] | (head[1] << 8));
    if ((first & 0xFF) != 0x09)
        return xvNone;
    if (first < 0x0100)
        return xvExcel21;
    if (first >= 0x0200 && first <= 0x02FF)
        return xvExcel30;
    if (first >= 0x0400 && first <= 0x04FF)
        return xvExcel40;
    return xvNone;
}

void TWorkbookStream::ReadRange(std::uint64_t from, char* out, std::uint64_t count) const
{
    if (count == 0)
        return;
    // The run holding `from`: runs are in stream order, so the last one starting at or before it.
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), from, [](std::uint64_t p, const TRun& r) { return p < r.Start; });
    for (--run; count > 0; ++run) {
        const std::uint64_t within = from - run->Start;
        const std::uint64_t take = std::min(count, run->Size - within);
        m_file->ReadAt(run->Offset + within, out, take);
        out += take;
        from += take;
        count -= take;
    }
}

void TWorkbookStream::Fill(std::uint64_t n)
{
    const std::uint64_t start = m_mark <= m_position && m_position - m_mark <= kKeepBehind ? m_mark : m_position;
    const std::uint64_t end = std::min(m_size, std::max(m_position + n, start + kWindow));
    const std::uint64_t need = end - start;
    // The new window goes into the buffer before the last one; the last one stays as it is, for
    // the views into it.
    if (m_previousCapacity < need) {
        m_previous.reset(new char[need]);
        m_previousCapacity = need;
    }
    char* to = m_previous.get();
    std::uint64_t from = start;
    if (start >= m_windowStart && start < m_windowEnd && m_window) {
        const std::uint64_t kept = std::min(m_windowEnd, end) - start;
        std::memcpy(to, Window(start), kept);
        from += kept;
    }
    ReadRange(from, to + (from - start), end - from);
    std::swap(m_window, m_previous);
    std::swap(m_capacity, m_previousCapacity);
    m_windowStart = start;
    m_windowEnd = end;
}

qint64 TWorkbookStream::ReadStreamBytes(void* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const QByteArrayView piece = ReadStreamView(std::min<qint64>(count - done, qint64(kWindow)));
        if (piece.isEmpty())
            break;
        std::memcpy(static_cast<char*>(buffer) + done, piece.data(), std::size_t(piece.size()));
        done += piece.size();
    }
    return done;
}

std::uint32_t TWorkbookStream::SeekData(qint64 offset, int origin)
{
    const qint64 base = origin == 0 ? 0 : origin == 1 ? qint64(m_position) : qint64(m_size);
    // Positions stay inside the stream: a step outside it would only lead a damaged file astray.
    m_position = std::uint64_t(std::clamp<qint64>(base + offset, 0, qint64(m_size)));
    return static_cast<std::uint32_t>(m_position);
}

void TWorkbookStream::CloseWorkbookFile()
{
    m_file.reset();
    m_runs.clear();
    m_window.reset();
    m_previous.reset();
    m_capacity = m_previousCapacity = 0;
    m_windowStart = m_windowEnd = 0;
    m_size = 0;
    m_position = 0;
    m_mark = 0;
}

} // namespace lanhe
