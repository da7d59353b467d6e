#pragma once
#include "billing/BillSave.h"
#include "billing/FeeCalc.h"

#include <QDate>
#include <QHash>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QFocusEvent;
class QLineEdit;
class TQuery;
namespace Ui { class TPageBillEntry; }
namespace lanhe::report { class TReport; }

// Page "单据录入": one bill typed by the operator, worked out by the bill arithmetic as each
// field changes, and saved. The arithmetic holds the texts of the number fields; the page's own
// writes to those fields go through it, so every write recalculates as a typed change does.
class TPageBillEntry : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillEntry(QWidget* parent = nullptr);
    ~TPageBillEntry() override;

    // Buttons the main window handles.
    QAbstractButton* BitBtn5() const;    // 退出
    QAbstractButton* BitBtn59() const;   // 批量导入交费记录

    // Preparation after the login, in the main window's order.
    void LoadStaffLists();                         // collectors and meter readers from zgxxb
    void SetAreaList(const QStringList& areas);    // estate areas of x_ssqyb
    void FillYearList(const QDate& today);         // 2020 to 2100, the current year shown
    void LoadFeeItemLists();                       // names of x_kxnrb
    void LoadRemarkLists();                        // remarks of x_kxlbb
    void ClearItemAmounts();
    void SetPeriod(const QDate& today);            // year, month and bill date of today
    // On entering the page: the collector and meter reader locked to the operator or free.
    void ApplyCollectorRule();

    // A stored bill, the current row of `bill` (all columns of x_dfdjb), put on the page for
    // correction and recalculated; saving it replaces the stored bill of that number.
    void LoadStoredBill(const TQuery& bill);
    // The bill number a correction loaded; empty for a new bill.
    const QString& LoadedBillNumber() const { return m_loadedBillNumber; }
    // The next bill number on the page after a print has saved the bill (the hidden save draws none).
    void ShowNextBillNumber();

    void BitBtn4Click();    // 重填
    void BitBtn1Click();    // 选择
    void BitBtn45Click();   // 查找下一户号
    void bnextClick();
    void BitBtn2Click();    // >>> date picker
    void comjeClick();      // 重新计算金额
    void BitBtn3Click();    // 仅保存
    // The save behind the print preview's print command; false when it stopped without saving,
    // so nothing is to be printed. A bill whose previewed number differs from the page's is
    // refused: the page's number was drawn afresh because the previewed one was taken.
    bool BitBtn23Click();

    // The main window's report component, on which the bill prints and the design command run.
    void SetReport(lanhe::report::TReport* report) { m_report = report; }
    void BitBtn19Click();   // 打印并保存
    void BitBtn18Click();   // the bill into tb_fhzb and its preview
    void BitBtn17Click();   // 报表设计 (button BitBtn39)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindFields();
    void ConnectHandlers();
    void Reset();
    void SearchHousehold();
    void NextHousehold();
    void LoadHousehold(const TQuery& household, QWidget* focusTo);
    void LoadPreviousValues();
    QString PreviousReading(const char* readingColumn, const char* initialColumn, int year);
    void ResetAfterPrintSave();
    void ForgetLoadedBill();
    void ZeroEmptyFields(bool withSeqNo);
    bool CheckFilled(QLineEdit* field, const char* message);
    // The paid state and the area of the bill, both required before a save or a print.
    bool CheckPaidAndArea();
    // The checks of a print and of the save inside it, in the order the operator meets them.
    bool CheckPrintable();
    bool Save(bool askZeroReceived, lanhe::TakenNumber taken);
    void WriteLastRemarks();
    void ApplyRemarkSettings();
    void PutSavedHeader();
    void PutRemarksAndEmptyRows();
    void EnterKey(QWidget* field);
    void DateFieldFocus(const QFocusEvent& focus);

    // Writes a field as the page does; a number field recalculates the bill.
    void Put(QLineEdit* field, const QString& text);
    void Put(QComboBox* field, const QString& text);
    QString ControlText(const QString& name) const;
    template <class Write>
    bool Calculate(Write write);
    // Runs writes whose fields show their texts only when all are done.
    template <class Writes>
    void ShowFieldsAfter(Writes writes);
    void ShowChangedFields();
    QWidget* Control(const QString& name) const;
    QLineEdit* LineEdit(const QString& name) const;

    const std::unique_ptr<Ui::TPageBillEntry> ui;
    lanhe::GlobalFeeCalcContext m_context;
    lanhe::FeeCalc m_calc{m_context};
    QString m_loadedBillNumber;
    std::optional<lanhe::TBillAsRead> m_loadedBill;   // the bill as 修改 read it, until saved or reset
    QString m_previewBillNumber;   // the number on the bill preview that is open, else empty
    lanhe::report::TReport* m_report = nullptr;
    std::array<bool, lanhe::FeeCalc::FieldCount> m_changedFields{};
    int m_fieldsHeld = 0;
    mutable QHash<QString, QWidget*> m_controls;
};
