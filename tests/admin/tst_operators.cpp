// Operators and rights: the rights texts, the rights check of the logged-in operator, and the
// operator group's add, delete, password and rights changes with the administrator checks.
#include "admin/OperatorGroup.h"
#include "admin/Operators.h"
#include "common/Rights.h"
#include "admin/PasswordDialog.h"
#include "admin/RightsDialog.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "Control.h"
#include "TestProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

using lanhe::TRightTicks;
// Registers TRightTicks with Qt's meta-type system, so QTest::addColumn and QFETCH can carry tick
// arrays in the data rows below.
Q_DECLARE_METATYPE(TRightTicks)

class TestOperators : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // The password form, published through the global Formmmxg in init; cleanup clears that global
    // before the form is freed.
    std::unique_ptr<TFormmmxg> m_mmxg;
    // The operator group under test, created in init after the two extra operators are inserted,
    // so AttachData sees them.
    std::unique_ptr<TOperatorGroup> m_group;

    // Finds a child control of the given type by object name under parent, through FindControl.
    template <class T>
    T* in(QObject* parent, const char* name) const
    {
        return FindControl<T>(*parent, QLatin1String(name));
    }
    QLineEdit* edit(const char* name) const { return in<QLineEdit>(m_group.get(), name); }
    // The rights check boxes are named cqx1 to cqx6, and box i stands for tick i-1. For example,
    // boxes 2 and 6 ticked store "单据录入保存|批量打印|", the text of TRightTicks{0,1,0,0,0,1}.
    QCheckBox* box(QObject* parent, int i) const
    {
        // The temporary QByteArray lives until the end of the full expression, so the name pointer
        // stays valid for the whole in() call.
        return in<QCheckBox>(parent, QStringLiteral("cqx%1").arg(i).toLatin1().constData());
    }
    // Clicks a named button on the group, which runs the same handler as the SpeedButtonNClick
    // calls used elsewhere.
    void click(const char* name) const { in<QPushButton>(m_group.get(), name)->click(); }

    // Rows of zgxxb as "py zgxm qxmc", in iid order.
    static QStringList operators()
    {
        // Borrows the shared query dbhouse->qcx and closes it before returning, so the next user
        // can set new SQL.
        TQuery& q = dbhouse->qcx;
        q.SetSql(QStringLiteral("select * from zgxxb order by iid"));
        q.Open();
        QStringList rows;
        // One string per row, with code, name and rights text joined by single spaces; comparing
        // two of these lists shows whether anything was stored.
        for (q.First(); !q.Eof(); q.Next())
            rows << q.AsString(QStringLiteral("py")) + u' ' + q.AsString(QStringLiteral("zgxm")) + u' '
                        + q.AsString(QStringLiteral("qxmc"));
        q.Close();
        return rows;
    }

    // Returns the mm column of the operator with this code. Tests compare it with the plain
    // password and check it through VerifyPassword, so only a hash is expected there.
    static QString storedHash(const QString& code)
    {
        TQuery& q = dbhouse->qcx;
        q.SetSql(QStringLiteral("select mm from zgxxb where py= :py"));
        q.ParamByName(QStringLiteral("py"), code);
        q.Open();
        const QString mm = q.AsString(QStringLiteral("mm"));
        q.Close();
        return mm;
    }

    // Reopens the operator list and moves the qzg cursor onto the operator with this code; the
    // group's buttons act on that current row.
    void selectOperator(const QString& code)
    {
        lanhe::OpenOperatorList(true);
        QVERIFY(dbhouse->qzg.Locate(QStringLiteral("py"), code));
    }

    // The refusal every change button shows when the current operator is not 913.
    const QString notAdmin = QStringLiteral("您不是913操作员，没有此功能");

private slots:
    // Each test gets a fresh program and database. The operator table then holds three rows: 913,
    // ab and cd; addStoresTheOperator counts 4 after one add. cd's rights lack the trailing
    // separator, which changeRights relies on.
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        lanhe::InsertOperator(QStringLiteral("ab"), QStringLiteral("甲"), QStringLiteral("pw"), QStringLiteral("批量打印|"));
        lanhe::InsertOperator(QStringLiteral("cd"), QStringLiteral("乙"), QStringLiteral("pw"), QStringLiteral("批量打印"));
        // The password form exists and is published before the group is built.
        m_mmxg = std::make_unique<TFormmmxg>();
        Formmmxg = m_mmxg.get();
        m_group = std::make_unique<TOperatorGroup>();
        m_group->AttachData();
        // The administrator is current by default; only onlyTheAdministratorChangesOperators
        // switches to another code.
        CurrentOperatorCode = QStringLiteral("913");
    }

    // Takes everything down in the reverse order of init.
    void cleanup()
    {
        // Drops any modal runner first, since the lambdas capture test locals that die with the
        // test.
        lanhe::SetModalRunner({});
        m_group.reset();
        // The global is cleared before the form it points at is freed.
        Formmmxg = nullptr;
        m_mmxg.reset();
        m_program.reset();
    }

    // Round-trip rows: names appear in tick order, each followed by '|', and no tick gives the
    // empty text.
    void rightsText_data()
    {
        QTest::addColumn<TRightTicks>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("all six") << TRightTicks{1, 1, 1, 1, 1, 1}
                                 << "所有|单据录入保存|修改删除|明细汇总及导出|基础数据管理|批量打印|";
        QTest::newRow("entry and batch printing") << TRightTicks{0, 1, 0, 0, 0, 1} << "单据录入保存|批量打印|";
        QTest::newRow("batch printing") << TRightTicks{0, 0, 0, 0, 0, 1} << "批量打印|";
        QTest::newRow("base data") << TRightTicks{0, 0, 0, 0, 1, 0} << "基础数据管理|";
        QTest::newRow("none") << TRightTicks{} << "";
    }

    void rightsText()
    {
        QFETCH(TRightTicks, ticks);
        QFETCH(QString, text);
        // Both directions are checked, so ticks to text to ticks gives back the same ticks.
        QCOMPARE(lanhe::BuildRightsList(ticks), text);
        QCOMPARE(lanhe::RightsOfList(text), ticks);
    }

    // Texts not made by BuildRightsList. A lone name still counts, and unknown or empty pieces
    // such as "x", "" and "y" are skipped, leaving only tick 3 for 修改删除.
    void rightsOfHandEditedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TRightTicks>("ticks");
        QTest::newRow("one name without separator") << "批量打印" << TRightTicks{0, 0, 0, 0, 0, 1};
        QTest::newRow("unknown pieces ignored") << "x|修改删除||y" << TRightTicks{0, 0, 1, 0, 0, 0};
    }

    void rightsOfHandEditedTexts()
    {
        QFETCH(QString, text);
        QFETCH(TRightTicks, ticks);
        QCOMPARE(lanhe::RightsOfList(text), ticks);
    }

    // HasRight passes when a line equals the right asked for or equals 所有. A prefix such as 批量 of
    // the line 批量打印 does not pass, and empty rights pass nothing.
    void rightsCheck_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("所有 passes everything") << "所有|" << "单据录入保存" << true;
        QTest::newRow("own right") << "单据录入保存|批量打印|" << "批量打印" << true;
        QTest::newRow("batch printing only cannot save") << "批量打印|" << "单据录入保存" << false;
        QTest::newRow("whole-line match only") << "批量打印|" << "批量" << false;
        QTest::newRow("no rights") << "" << "修改删除" << false;
    }

    void rightsCheck()
    {
        QFETCH(QString, rights);
        QFETCH(QString, right);
        QFETCH(bool, allowed);
        // Memo2 holds the rights of the logged-in operator, one per line.
        Memo2.Fill(rights);
        QCOMPARE(lanhe::HasRight(right), allowed);
        // A refusal shows exactly one message. A pass shows none.
        QCOMPARE(m_program->dialogs.texts(), allowed ? QStringList() : QStringList{QStringLiteral("您没有此权限！")});
    }

    // "所有|" splits into 所有 and an empty last line, and Lines keeps that empty line.
    void rightsListKeepsTheEmptyLastLine()
    {
        Memo2.Fill(QStringLiteral("所有|"));
        QCOMPARE(Memo2.Lines(), (QStringList{QStringLiteral("所有"), QString()}));
    }

    // One row per change button, named by the action it runs.
    void onlyTheAdministratorChangesOperators_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("保存") << "SpeedButton17";
        QTest::newRow("删除") << "SpeedButton18";
        QTest::newRow("密码修改") << "SpeedButton25";
        QTest::newRow("权限信息及修改") << "SpeedButton3";
    }

    // The fields, ticks and answers would all let each action go through, so the non-administrator
    // check is the only thing that can stop it.
    void onlyTheAdministratorChangesOperators()
    {
        QFETCH(QString, button);
        CurrentOperatorCode = QStringLiteral("ab");
        selectOperator(QStringLiteral("cd"));
        edit("Edit27")->setText(QStringLiteral("丙"));
        edit("Edit28")->setText(QStringLiteral("ef"));
        edit("Edit29")->setText(QStringLiteral("p"));
        edit("Edit30")->setText(QStringLiteral("p"));
        box(m_group.get(), 1)->setChecked(true);
        // Two Yes answers, in case an action asks for confirmation.
        m_program->dialogs.answers = {true, true};
        // qFatal ends the whole run if any dialog is opened, which proves the refusal comes before
        // any dialog.
        lanhe::SetModalRunner([](QDialog&) -> int { qFatal("no dialog may open"); });
        const QStringList before = operators();
        click(button.toLatin1().constData());
        QCOMPARE(m_program->dialogs.texts(), QStringList{notAdmin});
        QCOMPARE(operators(), before);
    }

    // Each row fills one more field than the row before. The message is the one from the first
    // check that fails, and focus names the field that gets focus ("" means focus is not checked).
    void addChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("anyRight");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        QTest::newRow("no name") << "" << "" << "" << "" << false << "员工姓名不能为空！" << "Edit27";
        QTest::newRow("no code") << "丙" << "" << "" << "" << false << "员工编号不能为空！" << "Edit28";
        QTest::newRow("no password") << "丙" << "ef" << "" << "" << false << "登录密码不能为空！" << "Edit29";
        QTest::newRow("no confirmation") << "丙" << "ef" << "p" << "" << false << "确认密码不能为空！" << "Edit30";
        // From here on the rows expect no focus, since the failing check is not about a single
        // empty field.
        QTest::newRow("passwords differ") << "丙" << "ef" << "p" << "q" << false << "登密码和确认密码不相同，不能保存数据！" << "";
        QTest::newRow("no right") << "丙" << "ef" << "p" << "p" << false << "至少要选择一项权限！" << "";
        QTest::newRow("code taken") << "丙" << "ab" << "p" << "p" << true << "员工编号相同，不能保存！" << "";
        // The duplicate check ignores case: AB clashes with the stored ab.
        QTest::newRow("code taken in other case") << "丙" << "AB" << "p" << "p" << true << "员工编号相同，不能保存！" << "";
    }

    void addChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, anyRight);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        // The group must be shown and active, or QApplication::focusWidget would not report the
        // field that got focus.
        m_group->show();
        QVERIFY(QTest::qWaitForWindowActive(m_group.get()));
        edit("Edit27")->setText(name);
        edit("Edit28")->setText(code);
        edit("Edit29")->setText(password);
        edit("Edit30")->setText(confirmation);
        // Box 4 is ticked only in the code-taken rows, so the no-right check passes there and the
        // duplicate check is reached.
        box(m_group.get(), 4)->setChecked(anyRight);
        const QStringList before = operators();
        m_group->SpeedButton17Click();
        QCOMPARE(m_program->dialogs.texts(), QStringList{message});
        QCOMPARE(operators(), before);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), edit(focus.toLatin1().constData()));
        // A refused add leaves the typed fields as they were.
        QCOMPARE(edit("Edit27")->text(), name);
    }

    void addStoresTheOperator()
    {
        m_group->show();
        QVERIFY(QTest::qWaitForWindowActive(m_group.get()));
        edit("Edit27")->setText(QStringLiteral("丙"));
        edit("Edit28")->setText(QStringLiteral("ef"));
        edit("Edit29")->setText(QStringLiteral("Secret"));
        edit("Edit30")->setText(QStringLiteral("Secret"));
        box(m_group.get(), 2)->setChecked(true);
        box(m_group.get(), 6)->setChecked(true);
        m_group->SpeedButton17Click();
        QVERIFY(m_program->dialogs.shown.empty());
        // ef has the highest iid, so it is last. Boxes 2 and 6 give "单据录入保存|批量打印|".
        QCOMPARE(operators().last(), QStringLiteral("ef 丙 单据录入保存|批量打印|"));
        const QString hash = storedHash(QStringLiteral("ef"));
        QVERIFY(hash != QStringLiteral("Secret"));
        QVERIFY(lanhe::VerifyPassword(hash, QStringLiteral("Secret")));
        // The operator list qzg is refreshed too: 913, ab, cd and the new ef.
        QCOMPARE(dbhouse->qzg.RecordCount(), 4);
        // After a successful add, the fields and ticks are cleared and focus returns to the name
        // field, ready for the next operator.
        for (const char* e : {"Edit27", "Edit28", "Edit29", "Edit30"})
            QCOMPARE(edit(e)->text(), QString());
        QVERIFY(!box(m_group.get(), 2)->isChecked() && !box(m_group.get(), 6)->isChecked());
        QCOMPARE(QApplication::focusWidget(), edit("Edit27"));
    }

    // The answer feeds the confirmation question. 913 is refused before the question, so its
    // answer is never used and all three operators remain.
    void deleteOperator_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("remaining");
        QTest::newRow("administrator refused before asking")
            << "913" << true << QStringList{"913操作员是软件默认操作，不能删除，你可以改密码"} << 3;
        QTest::newRow("No keeps the operator") << "ab" << false << QStringList{"您确定要删除员工姓名为：甲记录吗？"} << 3;
        QTest::newRow("Yes deletes") << "ab" << true << QStringList{"您确定要删除员工姓名为：甲记录吗？"} << 2;
    }

    void deleteOperator()
    {
        QFETCH(QString, code);
        QFETCH(bool, answer);
        QFETCH(QStringList, texts);
        QFETCH(int, remaining);
        selectOperator(code);
        m_program->dialogs.answers = {answer};
        m_group->SpeedButton18Click();
        QCOMPARE(m_program->dialogs.texts(), texts);
        // The title is checked only in rows where the confirmation question was shown.
        if (texts.first().startsWith(QStringLiteral("您确定")))
            QCOMPARE(m_program->dialogs.shown.front().title, QStringLiteral("询问"));
        QCOMPARE(operators().size(), remaining);
        // Both the table and the qzg list must agree on the count.
        QCOMPARE(dbhouse->qzg.RecordCount(), remaining);
    }

    // The old password must match exactly: PW against the stored pw fails. The empty-field check
    // comes before the match check, and the match check before the old-password check.
    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a field empty") << "pw" << "" << "n" << "密码录入不全！" << false;
        QTest::newRow("new passwords differ") << "pw" << "n1" << "n2" << "密码和确认密码不相同！" << false;
        QTest::newRow("wrong old password") << "PW" << "n" << "n" << "原密码输入不对！" << false;
        QTest::newRow("changed") << "pw" << "New" << "New" << "登录密码修改成功！" << true;
    }

    void changePassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        selectOperator(QStringLiteral("ab"));
        m_program->dialogs.answers = {true};
        // -1 stays if the password dialog never runs.
        int result = -1;
        // Fills the password dialog's old, new and confirmation fields, then presses BitBtn1. The
        // dialog stays accepted only when the change went through.
        lanhe::SetModalRunner([&](QDialog& d) {
            in<QLineEdit>(&d, "Edit1")->setText(oldPassword);
            in<QLineEdit>(&d, "Edit2")->setText(password);
            in<QLineEdit>(&d, "Edit3")->setText(confirmation);
            in<QPushButton>(&d, "BitBtn1")->click();
            result = d.result();
            return result;
        });
        m_group->SpeedButton25Click();
        // The confirmation question always comes first, then the dialog's own message.
        QCOMPARE(m_program->dialogs.texts(), (QStringList{QStringLiteral("您确定要修改姓名为：甲的密码吗？"), message}));
        QCOMPARE(result, changed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const QString hash = storedHash(QStringLiteral("ab"));
        // After a change, the hash checks against the new password and no longer against pw. In
        // the refused rows the opposite holds; for example, "n" is not accepted in the empty-field
        // row.
        QCOMPARE(lanhe::VerifyPassword(hash, confirmation), changed);
        QCOMPARE(lanhe::VerifyPassword(hash, QStringLiteral("pw")), !changed);
    }

    // The password form is created once in init and reused, and what was typed in one opening is
    // still there at the next.
    void passwordDialogKeepsWhatWasTyped()
    {
        selectOperator(QStringLiteral("ab"));
        // One Yes for each of the two clicks' confirmation questions.
        m_program->dialogs.answers = {true, true};
        QStringList seen;
        lanhe::SetModalRunner([&](QDialog& d) {
            seen << in<QLineEdit>(&d, "Edit2")->text();
            in<QLineEdit>(&d, "Edit2")->setText(QStringLiteral("typed"));
            return int(QDialog::Rejected);
        });
        m_group->SpeedButton25Click();
        m_group->SpeedButton25Click();
        QCOMPARE(seen, (QStringList{QString(), QStringLiteral("typed")}));
    }

    // Answering No to the confirmation opens no password dialog; only the question itself is
    // shown.
    void passwordChangeAnsweredNo()
    {
        selectOperator(QStringLiteral("ab"));
        m_program->dialogs.answers = {false};
        lanhe::SetModalRunner([](QDialog&) -> int { qFatal("no dialog may open"); });
        m_group->SpeedButton25Click();
        QCOMPARE(m_program->dialogs.texts().size(), 1);
    }

    // shownTicks are the boxes ticked when the dialog opens, read from the stored rights. cd's
    // "批量打印" without separator still ticks box 6. BitBtn2 (返回) and an empty selection both leave
    // the stored text unchanged.
    void changeRights_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<TRightTicks>("shownTicks");
        QTest::addColumn<TRightTicks>("newTicks");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text without separator ticks its box")
            << "cd" << TRightTicks{0, 0, 0, 0, 0, 1} << TRightTicks{0, 0, 0, 0, 1, 0} << true << "" << "基础数据管理|";
        QTest::newRow("返回 changes nothing")
            << "ab" << TRightTicks{0, 0, 0, 0, 0, 1} << TRightTicks{1, 0, 0, 0, 0, 0} << false << "" << "批量打印|";
        QTest::newRow("none ticked keeps the stored rights")
            << "ab" << TRightTicks{0, 0, 0, 0, 0, 1} << TRightTicks{} << true << "至少要选择一项权限！" << "批量打印|";
        QTest::newRow("all six")
            << "913" << TRightTicks{1, 0, 0, 0, 0, 0} << TRightTicks{1, 1, 1, 1, 1, 1} << true << ""
            << "所有|单据录入保存|修改删除|明细汇总及导出|基础数据管理|批量打印|";
    }

    void changeRights()
    {
        QFETCH(QString, code);
        QFETCH(TRightTicks, shownTicks);
        QFETCH(TRightTicks, newTicks);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        selectOperator(code);
        TRightTicks seen{};
        QString title;
        Qt::WindowFlags flags;
        // Records the dialog's title and flags and the ticks it opened with, then sets the new
        // ticks and presses 确定 (BitBtn1) or 返回 (BitBtn2).
        lanhe::SetModalRunner([&](QDialog& d) {
            title = d.windowTitle();
            flags = d.windowFlags();
            // Boxes cqx1 to cqx6 in the dialog map to ticks 0 to 5.
            for (int i = 0; i < 6; ++i) {
                seen[i] = box(&d, i + 1)->isChecked();
                box(&d, i + 1)->setChecked(newTicks[i]);
            }
            in<QPushButton>(&d, confirm ? "BitBtn1" : "BitBtn2")->click();
            return d.result();
        });
        m_group->SpeedButton3Click();
        QCOMPARE(title, QStringLiteral("修改权限"));
        // A fixed dialog border: a close button, no minimise or maximise button.
        QVERIFY(flags.testFlags(Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testAnyFlags(Qt::WindowMinMaxButtonsHint));
        QCOMPARE(seen, shownTicks);
        QCOMPARE(m_program->dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The trailing space keeps a code from matching a longer code that starts with it; exactly
        // one row must match.
        const QStringList rows = operators().filter(QRegularExpression(u'^' + code + u' '));
        QCOMPARE(rows.size(), 1);
        // The stored rights are the last field of the row, after the name.
        QVERIFY2(rows.first().endsWith(u' ' + stored), qPrintable(rows.first()));
    }

    // After a rights change the operator changed stays current and in sight, in a list longer
    // than the grid shows; the row memory of the household and bill grids plays no part.
    void rightsChangeKeepsTheOperatorInSight_data()
    {
        QTest::addColumn<QString>("remembered");   // the operator whose iid CurrentRowId holds
        QTest::newRow("another operator's iid") << "op02";
        QTest::newRow("no operator's iid") << "";
        QTest::newRow("this operator's iid") << "op11";
    }

    // Twelve more operators, op01 to op12 (i=1 gives "op01"), make fifteen rows. In a 500 by 200
    // window, op11 lies below the rows the grid first shows.
    void rightsChangeKeepsTheOperatorInSight()
    {
        QFETCH(QString, remembered);
        for (int i = 1; i <= 12; ++i)
            lanhe::InsertOperator(QStringLiteral("op%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i),
                                  QStringLiteral("pw"), QStringLiteral("批量打印|"));
        auto& grid = *in<TResultGrid>(m_group.get(), "DBGrid4");
        m_group->resize(500, 200);
        m_group->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_group.get()));
        selectOperator(QStringLiteral("op11"));
        // The iid of op11, the operator whose rights change.
        const qlonglong changed = dbhouse->qzg.AsInteger(QStringLiteral("iid"));
        // For the "" row, a value that matches no operator's iid.
        CurrentRowId = 9999;
        if (!remembered.isEmpty()) {
            // Points CurrentRowId at the remembered operator's iid, then moves the cursor back to
            // op11, so only CurrentRowId differs between rows.
            QVERIFY(dbhouse->qzg.Locate(QStringLiteral("py"), remembered));
            CurrentRowId = dbhouse->qzg.AsInteger(QStringLiteral("iid"));
            QVERIFY(dbhouse->qzg.Locate(QStringLiteral("iid"), changed));
        }
        lanhe::SetModalRunner([this](QDialog& d) {
            // Box 5 added to the stored 批量打印 gives "基础数据管理|批量打印|".
            box(&d, 5)->setChecked(true);
            in<QPushButton>(&d, "BitBtn1")->click();
            return d.result();
        });
        m_group->SpeedButton3Click();
        // Cleared after the change, so nothing read from here on can depend on the remembered iid.
        CurrentRowId = 0;
        QVERIFY(operators().contains(QStringLiteral("op11 员工11 基础数据管理|批量打印|")));
        // The list's cursor is still on op11 after the save.
        QCOMPARE(dbhouse->qzg.AsString(QStringLiteral("py")), QStringLiteral("op11"));
        const QModelIndex current = grid.currentIndex();
        // Column 1 of the grid shows the operator code.
        QCOMPARE(grid.model()->index(current.row(), 1).data().toString(), QStringLiteral("op11"));
        // Lets the grid finish any pending scrolling and layout before the positions are read.
        QApplication::processEvents();
        QVERIFY(grid.verticalScrollBar()->value() > 0);   // far down the list, out of the first rows' sight
        const QRect row = grid.visualRect(current);
        // Only the row's vertical span is tested: a one-pixel-wide strip from its top down its
        // height must lie inside the viewport.
        QVERIFY2(grid.viewport()->rect().contains(QRect(0, row.top(), 1, row.height())),
                 qPrintable(QStringLiteral("row at %1..%2 of a viewport %3 high")
                                .arg(row.top()).arg(row.bottom()).arg(grid.viewport()->height())));
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
