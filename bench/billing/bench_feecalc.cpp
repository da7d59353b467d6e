// Cost of one key typed into a water reading on a filled bill: every nested recalculation that the
// key sets off, with the loss ratio read at each run (here from memory, so the database is not timed).
#include "billing/FeeCalc.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace lanhe;

namespace {

constexpr int KeysPerRun = 20000;
constexpr int Runs = 7;

class BenchContext : public FeeCalcContext
{
public:
    QString DecimalsSetting() const override { return QStringLiteral("2"); }
    QString WaterLossSetting() const override { return QStringLiteral("是"); }
    double LossRatioPercent(const QString&) override { return 5; }
};

// A household with all three meters, a property fee, two fee items and a previous balance.
void FillBill(FeeCalc& calc)
{
    const char* writes[][2] = {
        {"Edit8", "0"}, {"Edit13", "0"}, {"Edit44", "0"},
        {"Edit1", "A01-0017"}, {"Edit35", "3.45"}, {"Edit36", "0.58"}, {"Edit70", "0.92"},
        {"Edit59", "88.5"}, {"Edit60", "1.2"}, {"Edit61", "1"},
        {"Edit5", "1234"}, {"Edit10", "5678"}, {"Edit66", "9012"},
        {"Edit11", "5890.5"}, {"Edit32", "3"}, {"Edit65", "9100"},
        {"Edit45", "15"}, {"Edit46", "8.5"}, {"Edit41", "-12.3"},
    };
    for (const auto& w : writes)
        calc.setText(QString::fromUtf8(w[0]), QString::fromUtf8(w[1]));
}

} // namespace

int main()
{
    BenchContext context;
    FeeCalc calc(context);
    FillBill(calc);

    // The operator types 1250.7 again and again: six keys per reading, each a changed text.
    const QStringList keys = {QString(), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("125"),
                              QStringLiteral("1250"), QStringLiteral("1250."), QStringLiteral("1250.7")};
    long changes = 0;
    QObject::connect(&calc, &FeeCalc::textChanged, [&changes] { ++changes; });

    double best = 1e300;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < KeysPerRun; ++k)
            calc.setText(FeeCalc::Edit6, keys[k % keys.size()]);
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1000.0 / KeysPerRun);
    }
    std::printf("one key in the water reading (all nested runs): %.2f us; %.1f changed fields per key\n", best,
                static_cast<double>(changes) / (static_cast<double>(KeysPerRun) * Runs));
    std::printf("bill after the last key: consumption %s, total %s, amount %s, receivable %s\n",
                qPrintable(calc.text(FeeCalc::Edit7)), qPrintable(calc.text(FeeCalc::Edit33)),
                qPrintable(calc.text(FeeCalc::Edit8)), qPrintable(calc.text(FeeCalc::Edit24)));
    return 0;
}
