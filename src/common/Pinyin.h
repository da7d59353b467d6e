#pragma once
#include <QString>
#include <QtGlobal>

// Mnemonics of names (张三 -> zs), stored in pyzjh of households and bills for quick search.
namespace lanhe {

// The reading of one GBK character given by its first byte and the number of bytes it takes
// (1 or 2): the pinyin of an ideograph, the number of a numbered form, the Latin letters of a
// Greek letter, the ASCII form of a full-width letter, digit or bracket, or a kept ASCII byte.
// Empty when the character has none.
QString CharToPinyin(const char* bytes, qsizetype count);
// The first character of CharToPinyin, or an empty text.
QString CharPinyinInitial(const char* bytes, qsizetype count);
bool IsGbkLeadByte(unsigned char byte);

// The mnemonic of a whole name: one lower-case letter per Chinese character, ASCII letters, digits
// and most punctuation kept, blanks and , ; / _ ' = \ ` { | } ~ dropped.
QString PinyinInitials(const QString& text);

} // namespace lanhe
