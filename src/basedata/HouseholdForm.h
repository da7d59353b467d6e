#pragma once
#include "basedata/Households.h"

#include <QComboBox>
#include <QLineEdit>

// The household fields of a form: the group of the base-data page and the change dialog name
// their controls alike, so one mapping serves both.
namespace lanhe {

template <class Form>
THouseholdFields HouseholdFieldsOf(const Form& f)
{
    return {f.ejzxh->text(),  f.Edit39->text(), f.Edit26->text(),      f.Edit53->text(),
            f.esdj->text(),   f.eddj->text(),   f.Edit73->text(),      f.Edit54->text(),
            f.Edit55->text(), f.Edit58->text(), f.cbsfwy->currentText(), f.cbjzqy->currentText(),
            f.Edit74->text(), f.Edit75->text(), f.Edit76->text(),      f.Edit77->text()};
}

template <class Form>
void ShowHouseholdFields(Form& f, const THouseholdFields& h)
{
    f.ejzxh->setText(h.xh);
    f.Edit39->setText(h.yhbh);
    f.Edit26->setText(h.yhmc);
    f.Edit53->setText(h.lxdh);
    f.esdj->setText(h.sdj);
    f.eddj->setText(h.ddj);
    f.Edit73->setText(h.ddj2);
    f.Edit54->setText(h.bzsm);
    f.Edit55->setText(h.mj);
    f.Edit58->setText(h.dj);
    // A stored value other than 是 or 否 leaves no choice.
    f.cbsfwy->setCurrentIndex(f.cbsfwy->findText(h.sfmj, Qt::MatchExactly));
    f.cbjzqy->setEditText(h.ssqy);
    f.Edit74->setText(h.sqcsl);
    f.Edit75->setText(h.dqcsl1);
    f.Edit76->setText(h.dqcsl2);
    f.Edit77->setText(h.sshbl);
}

// Number fields left empty count as 0, and show it.
inline void ZeroWhenEmpty(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* e : fields)
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
}

} // namespace lanhe
