// Widths of cell texts: whether added up from their characters or laid out, the same pixels a
// view's item needs to draw the text whole, in fonts that kern the characters of amounts and in
// fonts that do not.
#include "common/widgets/TextWidths.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <cmath>

class TestTextWidths : public QObject
{
    Q_OBJECT

private slots:
    void widthIsTheLaidOutAdvanceRoundedUp_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::newRow("the grid's font") << QString() << 0;
        // P052 draws ".-" closer together than their advances add up to (large, so the
        // difference is more than a pixel); URW Gothic a 64th of a pixel further apart, which
        // four times over takes ".-.-.-.-111111" past a whole pixel at this size.
        QTest::newRow("a font kerning the point before a minus") << "P052" << 120;
        QTest::newRow("a font spacing the point and a minus apart") << "URW Gothic" << 12;
        QTest::newRow("a Chinese font") << "Noto Sans CJK SC" << 15;
    }

    void widthIsTheLaidOutAdvanceRoundedUp()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFont font = QApplication::font();
        if (!family.isEmpty()) {
            font.setFamilies({family});
            font.setPixelSize(pixels);
            QVERIFY2(QFontInfo(font).family().startsWith(family), qPrintable(QFontInfo(font).family()));
        }
        const QFontMetricsF metrics(font);
        TTextWidths widths(font);
        const QStringList texts = {
            QString(), QStringLiteral("0"), QStringLiteral("149.8"), QStringLiteral("-12345678.9"),
            QStringLiteral("2024-01-15"), QStringLiteral("2024-01-15 9:05:30"), QStringLiteral("1.-5"),
            QStringLiteral("-.-.-.-.-.-"), QStringLiteral(".-.-.-.-111111"), QStringLiteral("  12  "),
            QStringLiteral("202401000123"), QStringLiteral("住户12"), QStringLiteral("H00001"),
            QStringLiteral("合计："), QStringLiteral("AB-2024/0815-WX07"), QStringLiteral("幸福家园东区二十八期"),
        };
        for (int pass = 0; pass < 2; ++pass) {   // the second time, from what was remembered
            for (const QString& text : texts) {
                const int laidOut = int(std::ceil(metrics.horizontalAdvance(text)));
                QVERIFY2(widths.Width(text) == laidOut,
                         qPrintable(QStringLiteral("\"%1\": %2, laid out %3").arg(text).arg(widths.Width(text)).arg(laidOut)));
            }
        }
    }
};

QTEST_MAIN(TestTextWidths)
#include "tst_textwidths.moc"
