/*
 * Checks the table-based GBK conversion against Qt's GBK encoder for each BMP code unit except
 * surrogates, then runs sample strings through ToGbk, WriteGbk and back through FromGbk.
 */
#include "settings/Gbk.h"

#include <QStringEncoder>
#include <QTest>

class TestGbk : public QObject
{
    Q_OBJECT
private slots:
    // The fast table must give exactly what the converter gives, for every character.
    void everyBmpCharacterMatchesTheConverter()
    {
        int mismatches = 0;
        QString first;
        for (int u = 1; u < 0x10000; ++u) {
            // Values from D800 to DFFF are surrogate halves, not characters on their own, so they
            // are left out; the loop also starts past zero.
            if (u >= 0xD800 && u < 0xE000)
                continue;
            const QString one{QChar(char16_t(u))};
            // A new encoder for each character keeps any state from carrying over to the next one.
            QStringEncoder enc("GBK");
            const QByteArray expected = enc.encode(one);
            if (lanhe::ToGbk(one) != expected) {
                // Every mismatch is counted, but only the first is kept, in hex, for the failure
                // message.
                if (first.isEmpty())
                    first = QString::number(u, 16);
                ++mismatches;
            }
        }
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("first mismatch U+") + first));
    }

    void mixedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::newRow("ascii") << QStringLiteral("A-1 x") << QByteArray("A-1 x");
        QTest::newRow("chinese") << QStringLiteral("岚禾账通") << QByteArray::fromHex("e1b0baccd5cbcda8");
        QTest::newRow("mixed") << QStringLiteral("1号楼") << QByteArray::fromHex("31bac5c2a5");
        QTest::newRow("euro single byte") << QStringLiteral("€") << QByteArray::fromHex("80");
        // The four UTF-8 bytes form one character outside the BMP, and the expected result gives
        // it a single '?'.
        QTest::newRow("outside gbk") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void mixedText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        QCOMPARE(lanhe::ToGbk(text), gbk);
        // The buffer allows two bytes per UTF-16 unit plus one 'x' sentinel; WriteGbk returns the
        // end of what it wrote, so the difference is the byte count.
        QByteArray room(text.size() * 2 + 1, 'x');
        QCOMPARE(lanhe::WriteGbk(text, room.data()) - room.data(), gbk.size());
        QCOMPARE(room.first(gbk.size() + 1), gbk + 'x');   // nothing past its end
        // Text containing '?' is not round-tripped, because a replaced character cannot be turned
        // back.
        if (!text.contains(QChar(u'?')) && !gbk.contains('?'))
            QCOMPARE(lanhe::FromGbk(gbk), text);
    }
};

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
