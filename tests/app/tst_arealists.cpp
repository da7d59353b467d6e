// The estate-area fields of the household and bill entry pages: filled after the login, and
// filled again, their texts emptied, whenever an area is added or deleted on the area page.
// The bill query's area filter: "所有" and the areas, refilled after an add and only set back to
// "所有" after a delete.
#include "app/MainWindow.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "MainWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestAreaLists : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    template <class W>
    W& ctl(const char* page, const char* name) const
    {
        auto* p = m_app.main->findChild<QWidget*>(QLatin1String(page));
        W* w = p ? p->findChild<W*>(QLatin1String(name)) : nullptr;
        if (!w)
            qFatal("no control %s on %s", name, page);
        return *w;
    }

    static QStringList items(const QComboBox& box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }

    // The household page's and the bill entry page's area fields: items, then the text.
    QStringList areaFields() const
    {
        QStringList out;
        for (const char* page : {"TabSheet3", "TabSheet1"}) {
            const auto& box = ctl<QComboBox>(page, page == QLatin1String("TabSheet3") ? "cbjzqy" : "cbssqy");
            out << items(box).join(u',') << box.currentText();
        }
        return out;
    }

private slots:
    void init()
    {
        m_app.start();
        TQuery& q = dbhouse->qin;
        for (const QString& area : {QStringLiteral("西区"), QStringLiteral("东区")}) {
            q.SetSql(QStringLiteral("insert into x_ssqyb (ssqy) values (:ssqy)"));
            q.ParamByName(QStringLiteral("ssqy"), area);
            q.ExecSQL();
        }
        m_app.showAfterLogin();
    }

    void cleanup()
    {
        m_app.stop();
    }

    // The four query pages' area filters: items and text of each, the same for all four.
    QStringList areaFilter() const
    {
        QStringList seen;
        for (const auto& [page, name] : {std::pair{"TabSheet2", "ComboBox28"}, std::pair{"TabSheet6", "ComboBox29"},
                                         std::pair{"TabSheet5", "ComboBox30"}, std::pair{"TabSheet7", "ComboBox31"}}) {
            const auto& box = ctl<QComboBox>(page, name);
            seen << items(box).join(u',') + u'/' + box.currentText();
        }
        seen.removeDuplicates();
        return seen.first().split(u'/') + seen.mid(1);
    }

    void areasAreOfferedAfterTheLogin()
    {
        QCOMPARE(areaFields(), (QStringList{"东区,西区", "", "东区,西区", ""}));
        QCOMPARE(areaFilter(), (QStringList{"所有,东区,西区", "所有"}));
    }

    void addedAreaReachesBothPages()
    {
        ctl<QComboBox>("TabSheet3", "cbjzqy").setEditText(QStringLiteral("typed"));
        ctl<QLineEdit>("TabSheet8", "ejzssqy").setText(QStringLiteral("东区"));
        ctl<QComboBox>("TabSheet2", "ComboBox28").setEditText(QStringLiteral("西区"));
        ctl<QComboBox>("TabSheet7", "ComboBox31").setEditText(QStringLiteral("西区"));
        ctl<QPushButton>("TabSheet8", "BitBtn52").click();
        QCOMPARE(areaFields(), (QStringList{"东区,东区,西区", "", "东区,东区,西区", ""}));
        QCOMPARE(areaFilter(), (QStringList{"所有,东区,东区,西区", "所有"}));
    }

    void deletedAreaLeavesBothPages()
    {
        ctl<QComboBox>("TabSheet1", "cbssqy").setEditText(QStringLiteral("typed"));
        dbhouse->qjzqy.Close();
        dbhouse->qjzqy.SetSql(QStringLiteral("select * from x_ssqyb order by ssqy "));
        dbhouse->qjzqy.Open();   // 东区 current
        m_app.dialogs->answers.push_back(true);
        ctl<QComboBox>("TabSheet2", "ComboBox28").setEditText(QStringLiteral("西区"));
        ctl<QComboBox>("TabSheet6", "ComboBox29").setEditText(QStringLiteral("东区"));
        ctl<QPushButton>("TabSheet8", "BitBtn53").click();
        QCOMPARE(areaFields(), (QStringList{"西区", "", "西区", ""}));
        QCOMPARE(areaFilter(), (QStringList{"所有,东区,西区", "所有"}));
    }
};

QTEST_MAIN(TestAreaLists)
#include "tst_arealists.moc"
