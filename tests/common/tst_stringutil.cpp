/*
 * Checks SplitToStrings with a '|' separator: every separator splits, so empty text gives one
 * empty item, and a leading, doubled or trailing separator yields empty items rather than being
 * dropped.
 */
#include "common/StringUtil.h"

#include <QTest>

using namespace lanhe;

class TestStringUtil : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
};

void TestStringUtil::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("no separator") << "a" << QStringList{"a"};
    QTest::newRow("empty text") << "" << QStringList{""};
    // A trailing separator, as in a rights list, leaves an empty last item.
    QTest::newRow("rights list") << "所有|批量打印|" << QStringList{"所有", "批量打印", ""};
    QTest::newRow("empty middle") << "a||b" << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << "|a" << QStringList{"", "a"};
    QTest::newRow("separator only") << "|" << QStringList{"", ""};
}

void TestStringUtil::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitToStrings(text, u'|'), items);
}

QTEST_GUILESS_MAIN(TestStringUtil)
#include "tst_stringutil.moc"
