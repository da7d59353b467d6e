#pragma once
#include <QtGlobal>

namespace lanhe {
class TXlsFile;
}

namespace lanhe::biff8 {

// The compound file around one stream "Workbook" whose length is known before it is written: the
// header, the stream as it is written, then its padding to whole sectors, one directory sector,
// the allocation table and, for large streams, its extension sectors.
class TCompoundFileWriter
{
public:
    // Writes the header; the stream's `length` bytes follow it.
    TCompoundFileWriter(TXlsFile& out, qsizetype length);
    // After the stream's `length` bytes.
    void Finish();

private:
    quint32 DirSector() const { return m_streamSectors; }
    quint32 FirstFat() const { return DirSector() + 1; }
    quint32 FirstDif() const { return FirstFat() + m_fatSectors; }

    TXlsFile& m_out;
    const qsizetype m_length;
    const quint32 m_size;
    const quint32 m_streamSectors;
    quint32 m_fatSectors = 1;
    quint32 m_difSectors = 0;
};

} // namespace lanhe::biff8
