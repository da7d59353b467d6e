// Date texts of the query filters, the paid-status dialog and the import deletion read as
// date-times: a date alone, or a date with the time of day the grids show.
#include "common/FloatText.h"
#include "common/TextToValue.h"

#include <QTest>

// Each test slot here is data-driven: QTest runs it once for every row its _data slot adds, and
// QFETCH reads that row's columns by name.
class TestTextToValue : public QObject
{
    Q_OBJECT

private slots:
    void dateTimeForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        const QDate may1(2024, 5, 1);
        // Every accepted form is 1 May 2024. A written 0:00:00 equals the date alone. A single
        // digit after the point counts as tenths, so .5 gives 500 milliseconds.
        QTest::newRow("date") << "2024-05-01" << QDateTime(may1, QTime(0, 0));
        QTest::newRow("one-digit month and day") << "2024-5-1" << QDateTime(may1, QTime(0, 0));
        QTest::newRow("hours and minutes") << "2024-05-01 10:00" << QDateTime(may1, QTime(10, 0));
        QTest::newRow("one-digit hour") << "2024-5-1 9:05" << QDateTime(may1, QTime(9, 5));
        QTest::newRow("seconds, as the grids show") << "2024-05-01 23:59:59" << QDateTime(may1, QTime(23, 59, 59));
        QTest::newRow("milliseconds") << "2024-05-01 10:00:00.250" << QDateTime(may1, QTime(10, 0, 0, 250));
        QTest::newRow("tenths of a second") << "2024-05-01 10:00:00.5" << QDateTime(may1, QTime(10, 0, 0, 500));
        QTest::newRow("midnight written out") << "2024-05-01 0:00:00" << QDateTime(may1, QTime(0, 0));
        QTest::newRow("blanks around and between") << "  2024-05-01   10:00  " << QDateTime(may1, QTime(10, 0));
        QTest::newRow("leap day") << "2024-02-29 12:00" << QDateTime(QDate(2024, 2, 29), QTime(12, 0));
    }

    void dateTimeForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        // QCOMPARE checks the whole QDateTime, so the date and the time down to milliseconds must
        // both match.
        QCOMPARE(lanhe::StrToDateTime(text), value);
    }

    void notADateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("month 13") << "2024-13-01";
        // 2023 is not a leap year, so its 29 February fails, while 2024's passes in dateTimeForms.
        QTest::newRow("no such day") << "2023-02-29";
        QTest::newRow("hour 24") << "2024-05-01 24:00";
        QTest::newRow("minute 60") << "2024-05-01 10:60";
        QTest::newRow("second 60") << "2024-05-01 10:00:60";
        QTest::newRow("hour alone") << "2024-05-01 10";
        QTest::newRow("time alone") << "10:00";
        QTest::newRow("letter T") << "2024-05-01T10:00";
        QTest::newRow("slashes") << "2024/05/01";
        QTest::newRow("two-digit year") << "24-05-01";
        QTest::newRow("text after") << "2024-05-01 10:00 am";
    }

    void notADateTime()
    {
        QFETCH(QString, text);
        // A row passes only when StrToDateTime throws ConversionError; returning any value reaches
        // QFAIL. The message must quote the text as given, so the empty row expects "'' is not a
        // valid date and time".
        try {
            lanhe::StrToDateTime(text);
            QFAIL("converted");
        } catch (const lanhe::ConversionError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'%1' is not a valid date and time").arg(text));
        }
    }

    // Midnight is kept as the date alone, which equals a stored date of that day; other times
    // as texts that sort after that date and in the order of the times.
    void keptValue_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("midnight") << QTime(0, 0) << QVariant(QDate(2024, 5, 1));
        QTest::newRow("one second past") << QTime(0, 0, 1) << QVariant(QStringLiteral("2024-05-01 00:00:01"));
        QTest::newRow("morning") << QTime(9, 5) << QVariant(QStringLiteral("2024-05-01 09:05:00"));
        // Milliseconds appear in the kept text only when the time has them: 09:05 gives 09:05:00,
        // while 23:59:59.250 keeps .250.
        QTest::newRow("milliseconds") << QTime(23, 59, 59, 250) << QVariant(QStringLiteral("2024-05-01 23:59:59.250"));
    }

    void keptValue()
    {
        QFETCH(QTime, time);
        QFETCH(QVariant, value);
        QCOMPARE(lanhe::DateTimeValue(QDateTime(QDate(2024, 5, 1), time)), value);
    }

    void keptTextsSortAsTimes()
    {
        const QDate may1(2024, 5, 1);
        QStringList kept;
        for (const QTime& t : {QTime(0, 0), QTime(0, 0, 1), QTime(9, 59, 59, 999), QTime(10, 0), QTime(10, 0, 0, 1), QTime(23, 59, 59)}) {
            const QVariant v = lanhe::DateTimeValue(QDateTime(may1, t));
            // Midnight comes back as a QDate, so it is formatted yyyy-MM-dd to compare as text.
            // That date is a prefix of every other kept text, so it sorts first. "2024-05-01
            // 10:00:00" also sorts before "2024-05-01 10:00:00.001" as its prefix.
            kept << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString());
        }
        QStringList sorted = kept;
        sorted.sort();
        QCOMPARE(sorted, kept);
        // "2024-05-01 23:59:59" differs from "2024-05-02" first at the last digit of the day, 1
        // against 2, so even the latest time sorts before the next day's date.
        QVERIFY(kept.last() < QStringLiteral("2024-05-02"));
    }
};

QTEST_MAIN(TestTextToValue)
#include "tst_texttovalue.moc"
