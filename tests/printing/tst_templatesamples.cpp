#include "data/dbware.h"
#include "printing/MeterSheet.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintTables.h"
#include "printing/SingleBill.h"
#include "report/ReportEngine.h"
#include "report/ReportPainter.h"
#include "report/ReportTemplate.h"

#include "TestProgram.h"
#include "TestSql.h"

#include <QDir>
#include <QFontMetricsF>
#include <QRawFont>
#include <QtTest>

using namespace lanhe::printing;
using namespace lanhe::report;

namespace {

// Bills of three households as "打印并保存" writes them: long names, large amounts, every row used.
// A note or name given takes the place of the usual one.
void InsertSampleBills(int count, const QString& note = {}, const QString& name = {})
{
    const char* const names[] = {"欧阳春花", "司马长风", "王五"};
    for (int i = 0; i < count; ++i) {
        QHash<QString, QString> t;
        const std::pair<const char*, QString> fields[] = {
            {"Edit3", QStringLiteral("20240300%1").arg(1234 + i)}, {"Edit1", QStringLiteral("A-12-%1").arg(301 + i)},
            {"Edit38", QString::fromUtf8(names[i % 3])}, {"ComboBox5", "2024"}, {"ComboBox6", "12"},
            {"Edit2", "2024-12-15"}, {"cbssqy", "东湖花园三期"}, {"ComboBox7", "李收费"}, {"ComboBox13", "王抄表"},
            {"Edit6", "12345.5"}, {"Edit5", "12001"}, {"Edit7", "344.5"}, {"Edit31", "17.23"}, {"Edit33", "361.73"},
            {"Edit35", "3.85"}, {"Edit8", "1392.66"}, {"esbzsm", "11月至12月"},
            {"Edit11", "98765"}, {"Edit10", "97000"}, {"Edit12", "1765"}, {"Edit32", "88.25"}, {"Edit34", "1853.25"},
            {"Edit36", "0.588"}, {"Edit13", "1089.71"}, {"edbzsm", "峰谷合计"},
            {"Edit65", "45678"}, {"Edit66", "44000"}, {"Edit67", "1678"}, {"Edit68", "83.9"}, {"Edit69", "1761.9"},
            {"Edit70", "0.9"}, {"Edit71", "1585.71"}, {"Edit72", "电梯水泵"},
            {"Edit59", "138.75"}, {"Edit60", "1.85"}, {"Edit61", "12"}, {"Edit62", "3080.25"}, {"ewybz", "2024全年"},
            {"ComboBox14", "卫生费"}, {"Edit45", "120"}, {"ComboBox15", "2024全年"},
            {"ComboBox16", "停车费"}, {"Edit46", "1800"}, {"ComboBox17", "地下车位"},
            {"ComboBox18", "有线电视费"}, {"Edit47", "288"}, {"ComboBox19", "一年"},
            {"Edit44", "9356.33"}, {"Edit41", "-123.45"}, {"Edit24", "9479.78"}, {"Edit42", "9500"}, {"Edit43", "20.22"},
            {"Memo1", "请于月底前交清，逾期按规定收取滞纳金。"}, {"Edit37", "岚禾物业服务有限公司"},
        };
        for (const auto& [field, text] : fields)
            t.insert(QString::fromUtf8(field), text);
        if (!note.isEmpty())
            t.insert(QStringLiteral("Memo1"), note);
        if (!name.isEmpty())
            t.insert(QStringLiteral("Edit38"), name);
        InsertBillRow(SingleBillPrintRow(t, QStringLiteral("岚禾花园物业管理处")));
    }
}

void InsertSampleLedger(int bills)
{
    const QDate day(2024, 12, 20);
    for (int b = 0; b < bills; ++b) {
        const QString hh = QStringLiteral("A-12-%1").arg(301 + b);
        const QString hm = b % 2 ? QStringLiteral("司马长风") : QStringLiteral("欧阳春花");
        auto line = [&](QVariant zm, QVariant qm, QVariant cjdl, QVariant ss, QVariant hj, QVariant dj, double je,
                        const QString& what) {
            InsertLedgerLine({{"dyrq", day}, {"hh", hh}, {"hm", hm}, {"zm1", zm}, {"qm1", qm}, {"cjdl", cjdl},
                              {"shsl", ss}, {"hjsl", hj}, {"dj", dj}, {"je", je}, {"bzsm", what},
                              {"sfsf", QStringLiteral("是")}, {"jesum", je}});
        };
        line(12345.5, 12001.0, 344.5, 17.23, 361.73, 3.85, 1392.66, QStringLiteral("水费"));
        line(98765.0, 97000.0, 1765.0, 88.25, 1853.25, 0.588, 1089.71, QStringLiteral("照明电费"));
        line(QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 1800, QStringLiteral("停车费"));
        line(QVariant(), QVariant(), QVariant(), QVariant(), 138.75, 1.85, 3080.25, QStringLiteral("物业管理费"));
        InsertLedgerLine({{"dyrq", day}, {"hh", QString()}, {"hm", QStringLiteral("小计：")}, {"zm1", QVariant()},
                          {"qm1", QVariant()}, {"cjdl", QVariant()}, {"shsl", QVariant()}, {"hjsl", QVariant()},
                          {"dj", QVariant()}, {"je", 7362.62}, {"bzsm", QString()}, {"sfsf", QString()}});
    }
}

void InsertSampleHouseholds(int count, const QString& name = {})
{
    for (int i = 0; i < count; ++i)
        ExecSql(QStringLiteral("insert into x_yhmcb (yhbh, yhmc, lxdh, sqcsl, dqcsl1, dqcsl2) values "
                               "('A-12-%1', '%2', '138%3', 12345.5, 98765, 45678)")
                    .arg(301 + i)
                    .arg(!name.isEmpty() ? name : i % 2 ? QStringLiteral("司马长风") : QStringLiteral("欧阳春花"))
                    .arg(12345678 + i));
}

QString Shipped(const QString& file)
{
    return qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/") + file;
}

// The rectangle a text item may use on its page, mm, as the painter draws it.
QRectF TextRect(const TPageItem& item)
{
    return QRectF(item.origin, item.object->rect.size()).adjusted(0.5, 0, -0.5, 0);
}

// The size the painter's font needs for the text, mm.
QSizeF TextSize(const TPageItem& item)
{
    constexpr double units = 100;   // the painter works in 1/100 mm
    const QFontMetricsF metrics(PaintFont(item.object->font));
    const QRectF room = TextRect(item);
    const int flags = item.object->align | (item.object->wordWrap ? Qt::TextWordWrap : 0);
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, room.width() * units, room.height() * units), flags,
                                               item.text);
    return needed.size() / units;
}

// With LANHE_TEMPLATE_PICTURES set, writes the page as a PNG picture into that folder to be looked at.
bool SavePicture(const TPreparedReport& report, int page, const QString& name)
{
    const QString pictures = qEnvironmentVariable("LANHE_TEMPLATE_PICTURES");
    if (pictures.isEmpty())
        return true;
    QDir().mkpath(pictures);
    return PageImage(report, page, 2).save(
        QDir(pictures).filePath(QStringLiteral("%1-%2.png").arg(QString(name).replace(u' ', u'-')).arg(page + 1)));
}

} // namespace

// The shipped templates over realistic rows of their print tables: every text fits its box, no
// two texts overlap, Chinese text has its glyphs. LANHE_TEMPLATE_PICTURES names a folder that
// receives every page as a PNG picture to look at (tests/printing/render-templates.sh).
class TestTemplateSamples : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }
    void laidOutCleanly_data();
    void laidOutCleanly();
    void longTextsStayInTheirBoxes_data();
    void longTextsStayInTheirBoxes();

private:
    std::unique_ptr<TestProgram> m_program;
};

void TestTemplateSamples::laidOutCleanly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("st") << "st.rpt" << int(TPrintTable::Bills) << 1 << 1;
    QTest::newRow("st2") << "st2.rpt" << int(TPrintTable::Bills) << 1 << 1;
    QTest::newRow("st3") << "st3.rpt" << int(TPrintTable::Bills) << 2 << 2;
    QTest::newRow("st4") << "st4.rpt" << int(TPrintTable::Bills) << 3 << 1;
    QTest::newRow("sttzd22") << "sttzd22.rpt" << int(TPrintTable::Ledger) << 3 << 1;
    QTest::newRow("sttzd2") << "sttzd2.rpt" << int(TPrintTable::MeterSheet) << 12 << 2;
}

void TestTemplateSamples::laidOutCleanly()
{
    QFETCH(QString, file);
    QFETCH(int, table);
    QFETCH(int, rows);
    QFETCH(int, pages);
    switch (TPrintTable(table)) {
    case TPrintTable::Bills:
        InsertSampleBills(rows);
        break;
    case TPrintTable::Ledger:
        InsertSampleLedger(rows);
        break;
    case TPrintTable::MeterSheet:
        InsertSampleHouseholds(rows);
        FillMeterSheet([](int, int) {});
        break;
    }
    TReportTemplate tpl;
    QVERIFY(ReadTemplate(Shipped(file), tpl));
    TPrintTableDatasets sets(*dbhouse);
    const TPreparedReport report = PrepareReport(tpl, sets.Map(), QString(), QDateTime(QDate(2024, 12, 20), QTime(9, 30)));
    QCOMPARE(report.pageCount(), pages);

    for (int p = 0; p < report.pageCount(); ++p) {
        std::vector<const TPageItem*> texts;
        for (const TPageItem& item : report.Page(p).items)
            if (item.object->kind == ObjectKind::Text && !item.text.isEmpty())
                texts.push_back(&item);
        QVERIFY(texts.size() > 10);
        for (const TPageItem* item : texts) {
            const QString what = QStringLiteral("%1 page %2: \"%3\"").arg(file).arg(p + 1).arg(item->text);
            const QSizeF needed = TextSize(*item);
            const QRectF room = TextRect(*item);
            QVERIFY2(needed.width() <= room.width() + 0.05 && needed.height() <= room.height() + 0.05,
                     qPrintable(QStringLiteral("%1 needs %2 x %3 mm in %4 x %5").arg(what).arg(needed.width())
                                    .arg(needed.height()).arg(room.width()).arg(room.height())));
            QVERIFY2(room.right() <= report.pageWidth() && room.bottom() <= report.pageHeight(), qPrintable(what));
            const QRawFont font = QRawFont::fromFont(PaintFont(item->object->font));
            for (const QChar c : item->text)
                if (c.unicode() >= 0x80 && c.isLetter())
                    QVERIFY2(font.supportsCharacter(c), qPrintable(what));
            for (const TPageItem* other : texts)
                if (other != item)
                    QVERIFY2(!TextRect(*item).intersected(TextRect(*other)).isValid()
                                 || TextRect(*item).intersected(TextRect(*other)).width() < 0.05
                                 || TextRect(*item).intersected(TextRect(*other)).height() < 0.05,
                             qPrintable(what + QStringLiteral(" overlaps \"%1\"").arg(other->text)));
        }
        QVERIFY(SavePicture(report, p, QFileInfo(file).baseName()));
    }
}

void TestTemplateSamples::longTextsStayInTheirBoxes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("noteLines");   // the note's lines shown; "*" any beginning of the note
    const QString twoLines = QStringLiteral("请于月底前交清，逾期按规定收取滞纳金。\n停车费自下月起按新价格收取。");
    const QStringList both = twoLines.split(u'\n');
    const QString wrapping = QString(QStringLiteral("本月起水费按阶梯价格计收，详见小区公告栏。")).repeated(5);
    const QString name50 = QString(QStringLiteral("东湖花园三期欧阳春花")).repeated(5);
    for (const char* file : {"st.rpt", "st2.rpt", "st4.rpt"}) {
        QTest::addRow("%s two-line note", file) << file << twoLines << QString() << both;
        QTest::addRow("%s long note", file) << file << wrapping << QString() << QStringList{"*", "*"};
        QTest::addRow("%s 50-character name", file) << file << QString() << name50 << QStringList();
    }
    QTest::newRow("sttzd2 50-character name") << "sttzd2.rpt" << QString() << name50 << QStringList();
}

// A note of two lines prints whole, a long note its first two lines whole, and a name too long
// for its field is cut after a whole character: every line inside its box.
void TestTemplateSamples::longTextsStayInTheirBoxes()
{
    QFETCH(QString, file);
    QFETCH(QString, note);
    QFETCH(QString, name);
    QFETCH(QStringList, noteLines);
    const bool sheet = file == u"sttzd2.rpt";
    if (sheet) {
        InsertSampleHouseholds(2, name);
        FillMeterSheet([](int, int) {});
    } else {
        InsertSampleBills(1, note, name);
    }
    TReportTemplate tpl;
    QVERIFY(ReadTemplate(Shipped(file), tpl));
    TPrintTableDatasets sets(*dbhouse);
    const TPreparedReport report = PrepareReport(tpl, sets.Map(), QString(), QDateTime(QDate(2024, 12, 20), QTime(9, 30)));
    const QString column = sheet ? QStringLiteral("[qkdcb_s.yhmc]") : QStringLiteral("[qkdst_s.yhmc]");
    int notes = 0, names = 0;
    for (const TPageItem& item : report.Page(0).items) {
        if (item.object->kind != ObjectKind::Text || item.text.isEmpty())
            continue;
        const QString what = QStringLiteral("%1: \"%2\"").arg(file, item.text);
        const QRectF box(QPointF(0, 0), item.object->rect.size());
        const std::vector<TTextLine> lines = LayOutText(*item.object, item.text);
        QString shown;
        for (const TTextLine& line : lines) {
            QVERIFY2(box.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(line.rect), qPrintable(what));
            shown += line.text;
        }
        QVERIFY2(QString(item.text).remove(u'\n').startsWith(shown), qPrintable(what));
        if (item.object->text == u"[qkdst_s.bzsm]" && !note.isEmpty()) {
            ++notes;
            QCOMPARE(int(lines.size()), noteLines.size());
            for (int i = 0; i < noteLines.size(); ++i)
                if (noteLines[i] != u"*")
                    QCOMPARE(lines[size_t(i)].text, noteLines[i]);
        }
        if (item.object->text == column && !name.isEmpty()) {
            ++names;
            QCOMPARE(lines.size(), size_t(1));
            QVERIFY(shown.size() < name.size());
            // Cut after a whole character: the next one would not have fitted.
            const QFontMetricsF metrics(PaintFont(item.object->font));
            QVERIFY(metrics.horizontalAdvance(name.left(shown.size() + 1)) / 100 > TextRect(item).width());
        }
    }
    QVERIFY(notes > 0 || note.isEmpty());
    QVERIFY(names > 0 || name.isEmpty());
    QVERIFY(SavePicture(report, 0, QString::fromUtf8(QTest::currentDataTag()).remove(QStringLiteral(".rpt"))));
}

QTEST_MAIN(TestTemplateSamples)
#include "tst_templatesamples.moc"
