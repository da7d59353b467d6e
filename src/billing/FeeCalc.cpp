#include "billing/FeeCalc.h"

#include "common/ChineseCapitals.h"
#include "common/FloatText.h"
#include "common/Rounding.h"

#include <QHash>

#include <cmath>

namespace lanhe {

namespace {

const QString kZero = QStringLiteral("0");

// Arithmetic beyond the range of the numbers ends the run like a text that is no number.
long double Finite(long double v)
{
    if (!std::isfinite(v))
        throw ConversionError("Floating point overflow");
    return v;
}

double ToDouble(long double v)
{
    const auto d = static_cast<double>(v);
    if (!std::isfinite(d))
        throw ConversionError("Floating point overflow");
    return d;
}

// Money is rounded through a 64-bit integer; amounts beyond it cannot be rounded.
double RoundMoney(int decimals, double x)
{
    if (std::fabs(x) * PowerOfTen(decimals) >= 9.2e18)
        throw ConversionError("Invalid floating point operation");
    return RoundHalfUp(decimals, x);
}

int MoneyDecimals(const QString& setting)
{
    if (setting == QLatin1String("0"))
        return 0;
    if (setting == QLatin1String("1"))
        return 1;
    if (setting == QLatin1String("2"))
        return 2;
    return 3;
}

class NestingLevel
{
public:
    explicit NestingLevel(int& depth) : m_depth(depth)
    {
        if (++m_depth > FeeCalc::kMaxNesting) {
            --m_depth;
            throw FeeCalcNestingError(
                "金额计算没有停下来：各项金额互相改写不止，计算已中止，请检查抄见数、损耗和金额。");
        }
    }
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& m_depth;
};

} // namespace

const QStringList& FeeCalc::FieldNames()
{
    static const QStringList names = {
        QStringLiteral("Edit1"),
        QStringLiteral("Edit6"), QStringLiteral("Edit5"), QStringLiteral("Edit7"), QStringLiteral("Edit31"),
        QStringLiteral("Edit33"), QStringLiteral("Edit35"), QStringLiteral("Edit8"),
        QStringLiteral("Edit11"), QStringLiteral("Edit10"), QStringLiteral("Edit12"), QStringLiteral("Edit32"),
        QStringLiteral("Edit34"), QStringLiteral("Edit36"), QStringLiteral("Edit13"),
        QStringLiteral("Edit65"), QStringLiteral("Edit66"), QStringLiteral("Edit67"), QStringLiteral("Edit68"),
        QStringLiteral("Edit69"), QStringLiteral("Edit70"), QStringLiteral("Edit71"),
        QStringLiteral("Edit59"), QStringLiteral("Edit60"), QStringLiteral("Edit61"), QStringLiteral("Edit62"),
        QStringLiteral("Edit45"), QStringLiteral("Edit46"), QStringLiteral("Edit47"),
        QStringLiteral("Edit44"), QStringLiteral("Edit41"), QStringLiteral("Edit24"), QStringLiteral("Edit42"),
        QStringLiteral("Edit43"), QStringLiteral("Edit25"),
    };
    static_assert(FieldCount == 35);
    return names;
}

FeeCalc::Field FeeCalc::FieldOf(const QString& name)
{
    static const QHash<QString, Field> byName = [] {
        QHash<QString, Field> map;
        for (int i = 0; i < FieldCount; ++i)
            map.insert(FieldNames().at(i), static_cast<Field>(i));
        return map;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd())
        throw std::out_of_range("not a field of the bill arithmetic: " + name.toStdString());
    return *it;
}

FeeCalc::FeeCalc(FeeCalcContext& context, QObject* parent) : QObject(parent), m_context(context) {}

bool FeeCalc::setText(Field field, const QString& text)
{
    return operatorAction([&] { write(field, text); });
}

bool FeeCalc::comjeClick()
{
    return operatorAction([&] {
        NestingLevel level(m_depth);
        calculate();
    });
}

// An error that reaches the operator's action ends it; the page shows the message.
template<typename Action>
bool FeeCalc::operatorAction(Action action)
{
    try {
        action();
        return true;
    } catch (const ConversionError& e) {
        emit failed(QString::fromStdString(e.what()));
    } catch (const FeeCalcNestingError& e) {
        emit failed(QString::fromStdString(e.what()));
    }
    return false;
}

// A run reads the same texts many times over; each text is converted once.
long double FeeCalc::number(Field f) const
{
    if (!m_numbers[f])
        m_numbers[f] = StrToFloat(m_texts[f]);
    return *m_numbers[f];
}

void FeeCalc::write(Field field, QString text)
{
    if (m_texts[field] == text)
        return;
    m_texts[field] = text;
    m_numbers[field].reset();
    emit textChanged(FieldNames().at(field), text);
    runChangeHandler(field);
}

void FeeCalc::runChangeHandler(Field field)
{
    // The household number, the property fee and the totals the arithmetic writes change nothing.
    switch (field) {
    case Edit1:
    case Edit62:
    case Edit44:
    case Edit43:
    case Edit25:
        return;
    default:
        break;
    }
    NestingLevel level(m_depth);
    switch (field) {
    case Edit31:
        Edit31Change();
        break;
    case Edit12:
        Edit12Change();
        break;
    case Edit24:
        Edit24Change();
        break;
    case Edit42:
        Edit42Change();
        break;
    default:
        calculate();
        break;
    }
}

// Every step reads the fields afresh: a write may have run the whole calculation again inside it.
void FeeCalc::calculate()
{
    static constexpr Meter kWater{Edit6, Edit5, Edit7, Edit31, Edit33, Edit35, Edit8};
    static constexpr Meter kLighting{Edit11, Edit10, Edit12, Edit32, Edit34, Edit36, Edit13};
    static constexpr Meter kPower{Edit65, Edit66, Edit67, Edit68, Edit69, Edit70, Edit71};

    const long double ratio = lossRatio();
    propertyFee();
    const int decimals = MoneyDecimals(m_context.DecimalsSetting());
    try {
        for (const Meter& m : {kWater, kLighting, kPower})
            consumption(m);
        waterTotal(ratio);
        lossTotal(kLighting);
        lossTotal(kPower);
        for (const Meter& m : {kWater, kLighting, kPower})
            amount(m, decimals);
        const double receivable = RoundMoney(decimals, chargesSum(true));
        write(Edit24, FloatToStr(receivable));
        const double charges = RoundMoney(decimals, chargesSum(false));
        write(Edit44, FloatToStr(charges));
        if (blank(Edit42))
            write(Edit42, kZero);
    } catch (const ConversionError&) {
        // A reading or amount that is no number yet: the later fields wait for the next change.
    }
}

long double FeeCalc::lossRatio()
{
    if (m_context.WaterLossSetting() != QStringLiteral("是") || blank(Edit1))
        return 0;
    try {
        return static_cast<long double>(m_context.LossRatioPercent(m_texts[Edit1])) / 100;
    } catch (const std::exception&) {
        return 0;  // no ratio to be had: the bill is worked out without a water loss
    }
}

void FeeCalc::propertyFee()
{
    for (Field f : {Edit59, Edit60, Edit61, Edit62}) {
        if (blank(f))
            write(f, kZero);
    }
    try {
        write(Edit62, FloatToStr(Finite(number(Edit59) * number(Edit60) * number(Edit61))));
    } catch (const ConversionError&) {
        // An area, price or month count being typed keeps the last fee.
    }
}

void FeeCalc::consumption(const Meter& m)
{
    if (!blankOrZero(m.current) && !blankOrZero(m.previous))
        write(m.consumption, FloatToStr(Finite(number(m.current) - number(m.previous))));
    else if (blankOrZero(m.previous))
        write(m.consumption, m_texts[m.current]);
    // A previous reading without a current one keeps a consumption typed directly.
}

// The water total is written once per run. Writing the sum and then, with no loss, the
// consumption as typed ("12.", "050") would change it twice in every run, and the runs that
// each change starts would never end.
void FeeCalc::waterTotal(long double ratio)
{
    if (!blankOrZero(Edit7)) {
        if (m_context.WaterLossSetting() == QStringLiteral("是"))
            write(Edit31, FloatToStr(Finite(number(Edit7) * ratio)));
        if (blank(Edit31))
            write(Edit31, kZero);
        const QString sum = FloatToStr(Finite(number(Edit7) + number(Edit31)));
        write(Edit33, blankOrZero(Edit31) ? m_texts[Edit7] : sum);
    } else if (blankOrZero(Edit31)) {
        write(Edit33, m_texts[Edit7]);
    }
}

void FeeCalc::lossTotal(const Meter& m)
{
    if (!blankOrZero(m.consumption) && !blankOrZero(m.loss))
        write(m.total, FloatToStr(Finite(number(m.consumption) + number(m.loss))));
    else if (blankOrZero(m.loss))
        write(m.total, m_texts[m.consumption]);
}

void FeeCalc::amount(const Meter& m, int decimals)
{
    if (!blankOrZero(m.total) && !blankOrZero(m.price)) {
        // Formed in extended precision, then held as a double: 1.19 x 2.5 comes to 2.98, not 2.97.
        const double product = ToDouble(number(m.total) * number(m.price));
        write(m.amount, FloatToStr(RoundMoney(decimals, product)));
    }
    if (zero(m.total))
        write(m.amount, kZero);
}

// The amounts of the bill in a double, in the order the receivable has always been added up.
double FeeCalc::chargesSum(bool lessPreviousBalance) const
{
    double s = 0;
    for (Field f : {Edit8, Edit13, Edit45, Edit46, Edit47, Edit71}) {
        if (!blankOrZero(f))
            s = ToDouble(s + number(f));
    }
    if (lessPreviousBalance && !blankOrZero(Edit41))
        s = ToDouble(s - number(Edit41));
    return ToDouble(s + number(Edit62));
}

// A loss typed beside a consumption: the total follows at once.
void FeeCalc::typedLossTotal(Field consumption, Field loss, Field total)
{
    if (blankOrZero(loss))
        return;
    try {
        if (blank(consumption))
            write(consumption, kZero);
        write(total, FloatToStr(Finite(number(consumption) + number(loss))));
    } catch (const ConversionError&) {
        // The loss or consumption is still being typed.
    }
}

void FeeCalc::Edit31Change()
{
    typedLossTotal(Edit7, Edit31, Edit33);
}

void FeeCalc::Edit12Change()
{
    typedLossTotal(Edit12, Edit32, Edit34);
}

// A new receivable replaces whatever was received: the operator types the received amount last.
void FeeCalc::Edit24Change()
{
    write(Edit42, blank(Edit24) ? kZero : m_texts[Edit24]);
}

void FeeCalc::Edit42Change()
{
    if (blank(Edit42))
        return;
    for (Field f : {Edit41, Edit42, Edit24}) {
        if (blank(f))
            write(f, kZero);
    }
    write(Edit43, FloatToStr(Finite(number(Edit42) - number(Edit24))));
    write(Edit25, MoneyToChineseCapitals(m_texts[Edit42]));
}

} // namespace lanhe
