#pragma once
#include <QString>

class TQuery;

// The household register x_yhmcb and its list qhz.
namespace lanhe {

// The full list, in sequence-number order.
inline const QString HouseholdListSql = QStringLiteral("select * from x_yhmcb order by xh,ssqy ");

// One household as its form shows it: every value is the text of its field.
struct THouseholdFields
{
    QString xh;       // 序号
    QString yhbh;     // 户号
    QString yhmc;     // 用户名称
    QString lxdh;     // 联系电话
    QString sdj;      // 水单价
    QString ddj;      // 照明电单价
    QString ddj2;     // 动力电单价
    QString bzsm;     // 备注
    QString mj;       // 面积
    QString dj;       // 物业费单价
    QString sfmj;     // 是否按面积算物业费
    QString ssqy;     // 区号
    QString sqcsl;    // 水表期初抄见数
    QString dqcsl1;   // 照明电表期初数
    QString dqcsl2;   // 动力电表期初数
    QString sshbl;    // 水损耗比例 (%)
};

// Reopens qhz with the full list.
void OpenHouseholdList();
// Reopens qhz with the households whose number or name contains the text, limited to an area
// unless it is "所有".
void SearchHouseholds(const QString& text, const QString& area);

bool SequenceNumberTaken(int xh);
bool HouseholdNumberTaken(const QString& yhbh);

// Every number is converted before the statement runs, so a malformed field writes nothing.
void InsertHousehold(const THouseholdFields& fields);
void UpdateHousehold(qlonglong iid, const THouseholdFields& fields);
// The fields of the current row of a household query; a Null number reads "0".
THouseholdFields HouseholdOfCurrentRow(const TQuery& query);

// Sets the lighting and power prices of every household in the register.
void SetEveryElectricityPrice(double lighting, double power);

} // namespace lanhe
