/*
 * Checks the pinyin mnemonics. PinyinInitials turns a Unicode name into one character per readable
 * character, while CharToPinyin and CharPinyinInitial read a single GBK character from a byte
 * pointer and a length. The data rows fix which characters give a letter, digit or bracket and
 * which add nothing. singleBytes sweeps all 256 byte values. everyIdeographHasOneLetter sweeps the
 * unified ideograph range through ToGbk, and tableIsWellFormed checks the layout of pinyintable's
 * syllable list and reading index directly.
 */
#include "common/Gbk.h"
#include "common/Pinyin.h"
#include "common/PinyinTable.h"

#include <cstring>

#include <QTest>

using namespace lanhe;

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void readings_data();
    void readings();
    void singleBytes();
    void everyIdeographHasOneLetter();
    void tableIsWellFormed();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mnemonic");

    QTest::newRow("张三") << "张三" << "zs";
    // Round brackets pass through unchanged while each ideograph gives its initial.
    QTest::newRow("brackets kept") << "王小明(东)" << "wxm(d)";
    QTest::newRow("blank dropped") << "李四 101室" << "ls101s";
    QTest::newRow("full-width letter and digits") << "Ａ座１０２" << "Az102";
    QTest::newRow("numbered form") << "①号楼" << "1hl";
    QTest::newRow("greek") << "β区" << "bq";
    // The same characters read "hang" and "zhang" in the readings rows, and their initials give
    // "hz".
    QTest::newRow("usual reading in names") << "行长" << "hz";
    // The full reading of this character is "qianwa", yet it adds only its first letter.
    QTest::newRow("compound unit") << "瓩" << "q";
    QTest::newRow("ascii case kept") << "Room 3A" << "Room3A";
    // Comma, semicolon, slash and underscore lie outside every kept range in singleBytes, so they
    // are dropped.
    QTest::newRow("dropped punctuation") << "a,b;c/d_e" << "abcde";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    // A reading of several characters adds only its first one, so a reading of "10" gives "1".
    QTest::newRow("two-digit numbered form") << "⑩栋" << "1d";
    QTest::newRow("symbol adds nothing") << "张※三" << "zs";
    QTest::newRow("katakana adds nothing") << "张ア三" << "zs";
    QTest::newRow("full-width small letters") << "ｂ栋" << "bd";
    QTest::newRow("full-width square brackets") << "［甲］" << "[j]";
    QTest::newRow("full-width punctuation dropped") << "甲，乙" << "jy";
    // Code point U+F92C adds nothing, so only the following character's initial remains.
    QTest::newRow("compatibility ideograph") << QString(QChar(0xF92C)) + "三" << "s";
    QTest::newRow("korean name characters") << "乭乶" << "sf";
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, mnemonic);
    QCOMPARE(PinyinInitials(text), mnemonic);
}

void TestPinyin::readings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reading");

    QTest::newRow("啊") << QByteArray("\xB0\xA1") << "a";
    QTest::newRow("行") << ToGbk(u"行") << "hang";
    QTest::newRow("长") << ToGbk(u"长") << "zhang";
    QTest::newRow("重") << ToGbk(u"重") << "zhong";
    QTest::newRow("乐") << ToGbk(u"乐") << "le";
    QTest::newRow("瓩") << ToGbk(u"瓩") << "qianwa";
    QTest::newRow("兙") << ToGbk(u"兙") << "shike";
    QTest::newRow("绿") << ToGbk(u"绿") << "lv";
    QTest::newRow("ⅹ") << QByteArray("\xA2\xAA") << "10";
    QTest::newRow("⒛") << QByteArray("\xA2\xC4") << "20";
    QTest::newRow("⑴") << QByteArray("\xA2\xC5") << "1";
    QTest::newRow("㈩") << QByteArray("\xA2\xEE") << "10";
    QTest::newRow("Ⅻ") << QByteArray("\xA2\xFC") << "12";
    QTest::newRow("row A2 gap") << QByteArray("\xA2\xE3") << "";
    QTest::newRow("row A2 low trail") << QByteArray("\xA2\x50") << "";
    QTest::newRow("Α") << QByteArray("\xA6\xA1") << "a";
    QTest::newRow("Θ") << QByteArray("\xA6\xA8") << "th";
    QTest::newRow("Ω") << QByteArray("\xA6\xB8") << "o";
    QTest::newRow("ψ") << QByteArray("\xA6\xD7") << "ps";
    QTest::newRow("row A6 gap") << QByteArray("\xA6\xB9") << "";
    QTest::newRow("（") << QByteArray("\xA3\xA8") << "(";
    QTest::newRow("Ｚ") << QByteArray("\xA3\xDA") << "Z";
    QTest::newRow("］") << QByteArray("\xA3\xDD") << "]";
    QTest::newRow("＼ dropped") << QByteArray("\xA3\xDC") << "";
    QTest::newRow("ｚ") << QByteArray("\xA3\xFA") << "z";
    QTest::newRow("｛ dropped") << QByteArray("\xA3\xFB") << "";
    QTest::newRow("full-width space") << QByteArray("\xA1\xA1") << "";
    QTest::newRow("no reading 83C0") << QByteArray("\x83\xC0") << "";
    QTest::newRow("no reading AD9F") << QByteArray("\xAD\x9F") << "";
    QTest::newRow("no reading FD9C") << QByteArray("\xFD\x9C") << "";
    QTest::newRow("no reading FDA0") << QByteArray("\xFD\xA0") << "";
    QTest::newRow("no reading FE40") << QByteArray("\xFE\x40") << "";
    QTest::newRow("no reading FE4F") << QByteArray("\xFE\x4F") << "";
    // Trail bytes 0x7F and 0xFF read nothing; tableIsWellFormed requires the 0x7F column of the
    // index to be empty.
    QTest::newRow("trail 7F") << QByteArray("\xB0\x7F") << "";
    QTest::newRow("trail FF") << QByteArray("\xB0\xFF") << "";
    // 0xFF counts as a lead byte in singleBytes, yet no reading is found after it.
    QTest::newRow("lead FF") << QByteArray("\xFF\xA1") << "";
    // A trail below the trail range yields nothing at all, not the lead dropped and the digit
    // kept.
    QTest::newRow("lead before low byte") << QByteArray("\xB0\x30") << "";
}

void TestPinyin::readings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reading);
    QCOMPARE(CharToPinyin(bytes.constData(), bytes.size()), reading);
    // The initial is always the first character of the full reading, and empty where the reading
    // is empty, since left(1) of an empty string is empty.
    QCOMPARE(CharPinyinInitial(bytes.constData(), bytes.size()), reading.left(1));
}

// The single bytes that pass through, written out as ranges.
void TestPinyin::singleBytes()
{
    // Inclusive ranges; for example 0x30 to 0x3A keeps the ten digits and the colon.
    const std::pair<int, int> kept[] = {
        {0x21, 0x26}, {0x28, 0x2B}, {0x2D, 0x2E}, {0x30, 0x3A}, {0x3C, 0x3C},
        {0x3E, 0x5B}, {0x5D, 0x5E}, {0x61, 0x7A},
    };
    for (int b = 0; b <= 0xFF; ++b) {
        bool keep = false;
        // A byte passes if any range holds it; a byte in no range must give an empty string.
        for (const auto& [first, last] : kept)
            keep = keep || (b >= first && b <= last);
        const char byte = static_cast<char>(b);
        const QString expected = keep ? QString(QChar(b)) : QString();
        QVERIFY2(CharToPinyin(&byte, 1) == expected, qPrintable(QString::number(b, 16)));
        // Exactly 0x81 to 0xFF count as lead bytes.
        QCOMPARE(IsGbkLeadByte(static_cast<unsigned char>(b)), b >= 0x81);
    }
    // A zero length gives an empty string even with a readable pointer.
    QCOMPARE(CharToPinyin("a", 0), QString());
    // A lead byte alone at the end of a name adds nothing.
    const QByteArray lone("\x61\xB0", 2);
    // Points at the 0xB0 byte with length 1, a lead byte with no trail after it.
    QCOMPARE(CharToPinyin(lone.constData() + 1, 1), QString());
}

// Every unified ideograph of GBK gives exactly one lower-case letter through the GBK encoder,
// except the few characters no source reads.
void TestPinyin::everyIdeographHasOneLetter()
{
    // These five code points must give an empty mnemonic; every other one exactly one letter from
    // a to z.
    const QList<char16_t> unread = {0x515D, 0x74F1, 0x685B, 0x70EA, 0x74FC};
    // Inclusive upper bound; 0x9FA5 is below the char16_t maximum, so the increment cannot wrap
    // and the loop ends.
    for (char16_t cp = 0x4E00; cp <= 0x9FA5; ++cp) {
        const QString name(QChar{cp});
        const QString mnemonic = PinyinInitials(name);
        if (unread.contains(cp)) {
            QVERIFY2(mnemonic.isEmpty(), qPrintable(name));
            continue;
        }
        QVERIFY2(mnemonic.size() == 1 && mnemonic[0] >= u'a' && mnemonic[0] <= u'z',
                 qPrintable(name + " -> " + mnemonic));
    }
}

// Syllables in order, each of lower-case letters, and every index entry names one of them.
void TestPinyin::tableIsWellFormed()
{
    using namespace pinyintable;
    // Slot 0 is the empty string, so an index entry of 0 means no reading and real syllables run
    // from 1 to kSyllableCount inclusive.
    QCOMPARE(std::strlen(kSyllables[0]), size_t(0));
    for (int i = 1; i <= kSyllableCount; ++i) {
        const QByteArray s(kSyllables[i]);
        QVERIFY2(!s.isEmpty() && s.size() <= 6, s.constData());
        for (char c : s)
            QVERIFY2(c >= 'a' && c <= 'z', s.constData());
        if (i > 1)
            QVERIFY2(QByteArray(kSyllables[i - 1]) < s, s.constData());
    }
    // Entries range from 0, no reading, up to kSyllableCount.
    for (int entry : kReadingIndex)
        QVERIFY(entry <= kSyllableCount);
    // Symbol rows and the column of trail 0x7F hold no reading.
    for (int lead : {0xA1, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9, 0xFE}) {
        for (int column = 0; column < kTrailCount; ++column)
            QCOMPARE(kReadingIndex[(lead - kFirstLead) * kTrailCount + column], std::uint16_t(0));
    }
    for (int row = 0; row < kLeadCount; ++row)
        QCOMPARE(kReadingIndex[row * kTrailCount + (0x7F - kFirstTrail)], std::uint16_t(0));
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
