#pragma once
#include "report/ReportDataset.h"

#include <QDateTime>
#include <QHash>
#include <memory>

// The small expression language of templates (no scripting): fields "qkdst_s.yhbh",
// literals 'text' and 12.5, concatenation with & or +, comparisons = <> < > <= >=,
// SUM(dataset.field), PAGE, PAGES, DATE, TIME.
namespace lanhe::report {

// What an expression sees while one band is printed.
struct TEvalContext
{
    const TDatasetMap* datasets = nullptr;
    const TReportDataset* master = nullptr;   // the master band's dataset
    int masterRow = 0;                        // its current row
    int masterRowsDone = 0;                   // master rows printed so far: what SUM adds up
    int page = 1;
    int totalPages = 1;
    QDateTime now;

    // Running sums of a master field, kept while one report is prepared.
    mutable QHash<QPair<const TReportDataset*, int>, std::vector<double>> prefixSums;
};

struct TExprNode;

class TExpression
{
public:
    // An empty text gives an expression whose value is Null.
    static TExpression Parse(const QString& text, QString* error = nullptr);
    QVariant Evaluate(const TEvalContext& ctx) const;
    bool Test(const TEvalContext& ctx) const;   // as a condition
    bool isValid() const { return m_ok; }

private:
    std::shared_ptr<const TExprNode> m_root;
    bool m_ok = false;
};

// Text with embedded [expressions]; "[[" stands for a bracket of its own.
class TTextTemplate
{
public:
    static TTextTemplate Parse(const QString& text);
    QString Evaluate(const TEvalContext& ctx, const QString& format, bool blankZero) const;

private:
    struct Segment
    {
        QString literal;
        TExpression expr;
        bool isExpr = false;
    };
    std::vector<Segment> m_segments;
};

// A value as a template shows it: "0.00"-style formats for numbers, blank for zero or Null.
QString FormatValue(const QVariant& value, const QString& format, bool blankZero);
bool ToNumber(const QVariant& value, double& out);

} // namespace lanhe::report
