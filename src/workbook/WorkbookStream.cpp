#include "workbook/WorkbookStream.h"

#include "workbook/CompoundFile.h"
#include "workbook/WorkbookMessages.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace lanhe {

TExcelVersion TWorkbookStream::OpenWorkbookFile(const QString& fileName)
{
    CloseWorkbookFile();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EWorkbookError(QString::fromLatin1(MsgCannotOpenFile).arg(fileName, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EWorkbookError(QString::fromLatin1(MsgCannotOpenFile).arg(fileName, file.errorString()));
    if (TCompoundFile::IsCompoundFile(data))
        return OpenCompoundWorkbook(std::move(data));
    return OpenPlainBiffFile(std::move(data));
}

TExcelVersion TWorkbookStream::OpenCompoundWorkbook(QByteArray data)
{
    CloseWorkbookFile();
    auto compound = std::make_unique<TCompoundFile>(std::move(data));
    const TCompoundFile::TElement* book = nullptr;
    const TCompoundFile::TElement* workbook = nullptr;
    for (const auto& el : compound->RootElements()) {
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
        map = compound->OpenStream(*chosen);
    } catch (const EWorkbookError& e) {
        throw EWorkbookError(QString::fromLatin1(MsgCannotOpenStream).arg(chosen->Name, e.Message()));
    }
    // A stream whose sectors follow each other in the file (as writers lay them out) is read in
    // place; otherwise its sectors are laid end to end once, so records are read with plain
    // copies, and the rest of the compound file is let go.
    bool inPlace = map.Unit > 0 && !map.Offsets.empty();
    for (std::size_t i = 1; inPlace && i < map.Offsets.size(); ++i)
        inPlace = map.Offsets[i] == map.Offsets[i - 1] + map.Unit;
    if (inPlace) {
        m_data = compound->Data();
        m_base = map.Offsets[0];
    } else {
        QByteArray stream(qsizetype(map.Size), Qt::Uninitialized);
        const char* file = compound->Data().constData();
        for (std::uint64_t done = 0, sector = 0; done < map.Size; done += map.Unit, ++sector) {
            const std::uint64_t take = std::min<std::uint64_t>(map.Unit, map.Size - done);
            std::memcpy(stream.data() + done, file + map.Offsets[sector], take);
        }
        m_data = std::move(stream);
        m_base = 0;
    }
    m_size = map.Size;
    return workbook ? xvExcel97 : xvExcel50;
}

TExcelVersion TWorkbookStream::OpenPlainBiffFile(QByteArray data)
{
    CloseWorkbookFile();
    m_data = std::move(data);
    m_base = 0;
    m_size = std::uint64_t(m_data.size());
    std::uint16_t first = 0;
    if (m_data.size() >= 2)
        first = static_cast<std::uint16_t>(static_cast<unsigned char>(m_data[0]) | (static_cast<unsigned char>(m_data[1]) << 8));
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

qint64 TWorkbookStream::ReadStreamBytes(void* buffer, qint64 count)
{
    if (count <= 0 || m_position >= m_size)
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(count), m_size - m_position);
    std::memcpy(buffer, m_data.constData() + m_base + m_position, n);
    m_position += n;
    return qint64(n);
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
    m_data.clear();
    m_base = 0;
    m_size = 0;
    m_position = 0;
}

} // namespace lanhe
