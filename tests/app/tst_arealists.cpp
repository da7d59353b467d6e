// The estate-area fields of the household and bill entry pages: filled after the login, and
// filled again, their texts emptied, whenever an area is added or deleted on the area page.
#include "admin/dl.h"
#include "admin/mmxg.h"
#include "app/mainform.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestAreaLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TGlobal> m_settings;
    std::unique_ptr<TFormmain> m_main;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TFormmmxg> m_mmxg;
    std::unique_ptr<TFormdl> m_dl;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    template <class W>
    W& ctl(const char* page, const char* name) const
    {
        auto* p = m_main->findChild<QWidget*>(QLatin1String(page));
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
        m_folder = std::make_unique<TestFolder>();
        m_settings = std::make_unique<TGlobal>(m_folder->file(QStringLiteral("lanhe.ini")));
        GlobalSettings = m_settings.get();
        m_main = std::make_unique<TFormmain>();
        m_db = std::make_unique<TestDatabase>();
        m_mmxg = std::make_unique<TFormmmxg>(m_main.get());
        Formmmxg = m_mmxg.get();
        m_dl = std::make_unique<TFormdl>(m_main.get());
        Formdl = m_dl.get();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        TQuery& q = dbhouse->qin;
        for (const QString& area : {QStringLiteral("西区"), QStringLiteral("东区")}) {
            q.SetSql(QStringLiteral("insert into x_ssqyb (ssqy) values (:ssqy)"));
            q.ParamByName(QStringLiteral("ssqy"), area);
            q.ExecSQL();
        }
        lanhe::SetModalRunner([](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("913"));
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
            d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return d.result();
        });
        m_main->FormShow();
        lanhe::SetModalRunner({});
    }

    void cleanup()
    {
        m_dialogs.reset();
        Formdl = nullptr;
        m_dl.reset();
        Formmmxg = nullptr;
        m_mmxg.reset();
        m_db.reset();
        m_main.reset();
        GlobalSettings = nullptr;
        m_settings.reset();
        m_folder.reset();
    }

    void areasAreOfferedAfterTheLogin()
    {
        QCOMPARE(areaFields(), (QStringList{"东区,西区", "", "东区,西区", ""}));
    }

    void addedAreaReachesBothPages()
    {
        ctl<QComboBox>("TabSheet3", "cbjzqy").setEditText(QStringLiteral("typed"));
        ctl<QLineEdit>("TabSheet8", "ejzssqy").setText(QStringLiteral("东区"));
        ctl<QPushButton>("TabSheet8", "BitBtn52").click();
        QCOMPARE(areaFields(), (QStringList{"东区,东区,西区", "", "东区,东区,西区", ""}));
    }

    void deletedAreaLeavesBothPages()
    {
        ctl<QComboBox>("TabSheet1", "cbssqy").setEditText(QStringLiteral("typed"));
        dbhouse->qjzqy.Close();
        dbhouse->qjzqy.SetSql(QStringLiteral("select * from x_ssqyb order by ssqy "));
        dbhouse->qjzqy.Open();   // 东区 current
        m_dialogs->answers.push_back(true);
        ctl<QPushButton>("TabSheet8", "BitBtn53").click();
        QCOMPARE(areaFields(), (QStringList{"西区", "", "西区", ""}));
    }
};

QTEST_MAIN(TestAreaLists)
#include "tst_arealists.moc"
