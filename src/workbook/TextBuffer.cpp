#include "workbook/TextBuffer.h"

#include <QStringEncoder>

namespace lanhe {

char* PutUtf8(char* out, QStringView text)
{
    // Stateless: a high surrogate that ends the text is no half of a pair still to come.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return utf8.appendToBuffer(out, text);
}

void AppendUtf8(CellUtf8Buffer& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + kUtf8PerUnit * text.size());
    out.resize(PutUtf8(out.data() + at, text) - out.data());
}

} // namespace lanhe
