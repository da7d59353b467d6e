#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

namespace lanhe {

// What the bill arithmetic reads from outside the entry page. Read afresh at every run, so an
// option changed meanwhile counts at the next keystroke.
class FeeCalcContext
{
public:
    virtual ~FeeCalcContext() = default;
    // INI s_xsd: decimals of money amounts.
    virtual QString DecimalsSetting() const = 0;
    // INI ss_qmkss: "是" when the water loss follows the household's loss ratio.
    virtual QString WaterLossSetting() const = 0;
    // x_yhmcb.sshbl of the household (percent); 0 when it is not registered or has none.
    // May throw on a database error; the calculation then goes on without a loss.
    virtual double LossRatioPercent(const QString& yhbh) = 0;
};

// The running program: settings from GlobalSettings, the ratio through the data module's qss.
class GlobalFeeCalcContext : public FeeCalcContext
{
public:
    QString DecimalsSetting() const override;
    QString WaterLossSetting() const override;
    double LossRatioPercent(const QString& yhbh) override;

    // While one lives, a household's ratio is read once and then remembered: for a run of
    // writes between which the household register does not change.
    class RatioHold
    {
    public:
        explicit RatioHold(GlobalFeeCalcContext& context) : m_context(context) { m_context.m_holding = true; }
        ~RatioHold()
        {
            m_context.m_holding = false;
            m_context.m_heldRatios.clear();
        }
        RatioHold(const RatioHold&) = delete;
        RatioHold& operator=(const RatioHold&) = delete;

    private:
        GlobalFeeCalcContext& m_context;
    };

private:
    bool m_holding = false;
    QHash<QString, double> m_heldRatios;
};

// A recalculation stopped as endless: the fields kept changing each other.
struct FeeCalcNestingError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The bill arithmetic of the entry page, held as the texts of the page's fields (keyed by their
// control names: "Edit6", "Edit42", ...). Every write that changes a field's text runs that
// field's change handler at once, inside the write, so handlers nest through each other until
// no write changes a text; writing the same text again runs nothing.
//
// Binding a page to it:
//  - each bound QLineEdit's textEdited(text) calls setText(objectName(), text); the page's own
//    writes (reset, loading a household or a stored bill) call setText too, never the widget;
//  - textChanged(name, text) is emitted once for each changed text, nested writes included, in
//    the order they happen; the page puts it into the widget of that name (a widget whose text
//    already equals it is left alone, so the cursor of the field being typed stays put);
//  - the button 重新计算金额 calls comjeClick();
//  - failed(message) carries an error that ends the operator's action (a received amount that
//    is not a number, an endless recalculation); the page shows it in a message box.
class FeeCalc : public QObject
{
    Q_OBJECT
public:
    enum Field : int {
        Edit1,                                                         // household number
        Edit6, Edit5, Edit7, Edit31, Edit33, Edit35, Edit8,            // water
        Edit11, Edit10, Edit12, Edit32, Edit34, Edit36, Edit13,        // lighting
        Edit65, Edit66, Edit67, Edit68, Edit69, Edit70, Edit71,        // power
        Edit59, Edit60, Edit61, Edit62,                                // property fee
        Edit45, Edit46, Edit47,                                        // fee item amounts
        Edit44, Edit41, Edit24, Edit42, Edit43, Edit25,                // totals and payment
        FieldCount
    };

    explicit FeeCalc(FeeCalcContext& context, QObject* parent = nullptr);

    // Control names of every field held here, in the order of Field.
    static const QStringList& FieldNames();
    // The field of a control name; throws std::out_of_range for a control not held here.
    static Field FieldOf(const QString& name);

    QString text(Field field) const { return m_texts[field]; }
    QString text(const QString& name) const { return m_texts[FieldOf(name)]; }

    // Writes a field as the operator or the page does; false when an error ended the action
    // (the error was reported through failed()).
    bool setText(Field field, const QString& text);
    bool setText(const QString& name, const QString& text) { return setText(FieldOf(name), text); }

    // 重新计算金额; false when an error ended it (reported through failed()).
    bool comjeClick();

    // Nested handler runs allowed inside one write before the recalculation counts as endless.
    static constexpr int kMaxNesting = 200;

signals:
    void textChanged(const QString& name, const QString& text);
    void failed(const QString& message);

private:
    struct Meter {
        Field current, previous, consumption, loss, total, price, amount;
    };

    template<typename Action>
    bool operatorAction(Action action);
    void write(Field field, QString text);
    void runChangeHandler(Field field);

    void calculate();
    long double lossRatio();
    void propertyFee();
    void consumption(const Meter& meter);
    void waterTotal(long double ratio);
    void lossTotal(const Meter& meter);
    void amount(const Meter& meter, int decimals);
    double chargesSum(bool lessPreviousBalance) const;
    void typedLossTotal(Field consumption, Field loss, Field total);

    void Edit31Change();
    void Edit12Change();
    void Edit24Change();
    void Edit42Change();

    bool blank(Field f) const { return m_texts[f].isEmpty(); }
    bool zero(Field f) const { return m_texts[f] == QLatin1String("0"); }
    bool blankOrZero(Field f) const { return blank(f) || zero(f); }
    long double number(Field f) const;

    FeeCalcContext& m_context;
    std::array<QString, FieldCount> m_texts;
    mutable std::array<std::optional<long double>, FieldCount> m_numbers;   // of m_texts, once converted
    int m_depth = 0;
};

} // namespace lanhe
