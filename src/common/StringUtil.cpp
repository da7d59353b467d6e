/*
 * Splits texts, and finds, replaces or avoids cutting UTF-16 surrogate pairs, in which a high
 * surrogate must be directly followed by a low one.
 */
#include "common/StringUtil.h"

#include <algorithm>

namespace lanhe {

QStringList SplitToStrings(const QString& text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

namespace {

// Whether the unit at `at` is a surrogate that does not belong to a pair.
bool IsLonePairHalf(QStringView text, qsizetype at)
{
    const QChar u = text[at];
    if (u.isHighSurrogate())
        return at + 1 == text.size() || !text[at + 1].isLowSurrogate();
    if (u.isLowSurrogate())
        return at == 0 || !text[at - 1].isHighSurrogate();
    return false;
}

} // namespace

bool HasLonePairHalf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isSurrogate() && IsLonePairHalf(text, i))
            return true;
    return false;
}

QString WithLonePairHalvesReplaced(QStringView text)
{
    QString out = text.toString();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isSurrogate() && IsLonePairHalf(text, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

qsizetype WholeCharacterCount(QStringView text, qsizetype count)
{
    // Zero, negative or whole-text counts need no pair check and are clamped to 0..size: count 9
    // on 5 units gives 5.
    if (count <= 0 || count >= text.size())
        return std::clamp<qsizetype>(count, 0, text.size());
    // Units A, H, L with count 2 give 1, so the high surrogate is not kept without its low half.
    return text[count - 1].isHighSurrogate() && text[count].isLowSurrogate() ? count - 1 : count;
}

} // namespace lanhe
