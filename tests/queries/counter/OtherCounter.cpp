// Another counter on the same database: corrects one stored bill through the bill save, as an
// operator does with "修改" and "仅保存", so the corrected bill is stored under a new key.
// Usage: lanhe_othercounter <program folder> <bill number>; prints the corrected bill's key.
#include "billing/BillSave.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include "TestBills.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    lanhe::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    Tdbhouse data;
    dbhouse = &data;
    if (!data.OpenDatabaseConnection())
        return 1;
    try {
        lanhe::BillTexts texts = EntryPageBill();
        texts.insert(QStringLiteral("Edit3"), QString::fromLocal8Bit(argv[2]));
        texts.insert(QStringLiteral("Edit42"), QStringLiteral("99"));
        data.qcx.SetSql(QStringLiteral("select * from x_dfdjb where djh= :djh "));
        data.qcx.ParamByName(QStringLiteral("djh"), QString::fromLocal8Bit(argv[2]));
        data.qcx.Open();
        const lanhe::TBillAsRead read = lanhe::TBillAsRead::FromRow(data.qcx, 0);
        data.qcx.Close();
        lanhe::SaveBill(lanhe::ConvertBill(texts), &read);
        data.qcx.SetSql(QStringLiteral("select iid from x_dfdjb where djh= :djh "));
        data.qcx.ParamByName(QStringLiteral("djh"), QString::fromLocal8Bit(argv[2]));
        data.qcx.Open();
        std::printf("%lld\n", data.qcx.AsInteger(QStringLiteral("iid")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
