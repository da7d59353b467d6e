#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The import of payment records from the first sheet of a workbook into bills, the list of
// skipped rows x_chjlb, and the deletion of one import. Plain logic on the open dbhouse; every
// message goes through Dialogs().
namespace lanhe {

// What the import reads from the options.
class ImportContext
{
public:
    virtual ~ImportContext() = default;
    // INI s_xsd: decimals of money amounts.
    virtual QString DecimalsSetting() const = 0;
    // INI ss_qmkss: "是" when the water loss follows the household's loss ratio.
    virtual QString WaterLossSetting() const = 0;
};

// The running program: both values from GlobalSettings.
class GlobalImportContext : public ImportContext
{
public:
    QString DecimalsSetting() const override;
    QString WaterLossSetting() const override;
};

// Told the work done so far: position of maximum (rows read, then bills totalled).
using ImportProgress = std::function<void(int position, int maximum)>;

// The folder of import templates beside the program.
inline const QString ImportTemplateFolder = QStringLiteral("导入模板");
// The import date of bills saved on the entry page that replaced no imported bill.
inline const QDate EntryPageImportDate = QDate(1990, 1, 1);

// Reads the workbook and writes its rows as bills of `today`, or into the duplicate list, then
// totals the bills it wrote and those imported `today` that have no totals yet (a bill of the
// day corrected since keeps what was saved); all in one transaction. A workbook that cannot be read
// writes nothing; a failure part-way leaves the database as it was. Reopens the household list
// qhz and the duplicate list qch, then says "导入成功！". False when nothing was imported
// (the reason was shown).
bool ImportPaymentRecords(const QString& fileName, const QDate& today, const ImportContext& context,
                          const ImportProgress& progress = {});

// Reopens qch with the duplicate list, as the import window shows it.
void OpenDuplicateList();
// Empties the duplicate list.
void ClearDuplicateList();

// Deletes the bills and bill lines of one import in one transaction and says "删除成功！".
// A time part other than midnight matches no import. The date the entry page gives its own
// bills is refused. False when nothing was deleted (the reason was shown).
bool DeleteImport(const QDateTime& importDate, int year, int month);

// The deletion as the dialog asks for it, from the texts of its fields: each must be filled
// in, the date "yyyy-MM-dd" with an optional time "H:mm" or "H:mm:ss", year and month whole
// numbers. False when nothing was deleted (the reason was shown).
bool DeleteImport(const QString& dateText, const QString& yearText, const QString& monthText);

} // namespace lanhe
