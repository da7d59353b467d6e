/*
 * Implements the template expression language. A recursive-descent parser builds a tree of
 * TExprNode, and evaluate walks that tree against a TEvalContext. TTextTemplate splits text into
 * literal pieces and bracketed expressions. Fields read the master dataset at the context's
 * current row and any other dataset at its first row. ToNumber and FormatValue decide when a value
 * counts as a number and how it is shown, and comparisons and conditions depend on both.
 */
#include "report/ReportExpression.h"

#include "common/NumberType.h"

#include <charconv>
#include <cmath>

namespace lanhe::report {

struct TExprNode
{
    // Concat holds two or more args and Compare exactly two; Field and Sum use dataset and field,
    // and Compare uses op.
    enum Kind { Literal, Field, Sum, Page, Pages, Date, Time, Concat, Compare };
    Kind kind = Literal;
    QVariant literal;
    QString dataset, field, op;
    std::vector<std::shared_ptr<const TExprNode>> args;

    // Dataset and column found at the last evaluation, so rows do not search names again.
    mutable const TReportDataset* boundSet = nullptr;
    mutable int boundColumn = -1;

    QVariant evaluate(const TEvalContext& ctx) const;
    bool bind(const TEvalContext& ctx) const;
};

namespace {

// Grammar, lowest precedence first: comparison = concat [op concat]; concat = primary {& or +
// primary}; primary = quoted text, number, (comparison) or name. Only one comparison is taken, so
// in '1 = 1 = 1' parse reports the trailing '= 1' as unexpected.
class Parser
{
public:
    explicit Parser(const QString& text) : m_s(text) {}

    std::shared_ptr<const TExprNode> parse(QString& error)
    {
        auto node = comparison();
        skipBlanks();
        if (node && m_pos < m_s.size())
            m_error = QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_pos));
        error = m_error;
        return m_error.isEmpty() ? node : nullptr;
    }

private:
    using Node = std::shared_ptr<TExprNode>;

    void skipBlanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    bool take(QStringView token)
    {
        skipBlanks();
        if (QStringView(m_s).mid(m_pos).startsWith(token)) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    Node comparison()
    {
        Node left = concat();
        if (!left)
            return nullptr;
        // Two-character operators are tried first; if '<' came before '<=', then 'x.a <= 1' would
        // take '<' and fail on '= 1'.
        static const QString ops[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
        for (const QString& op : ops)
            if (take(op)) {
                Node right = concat();
                if (!right)
                    return nullptr;
                auto n = std::make_shared<TExprNode>();
                n->kind = TExprNode::Compare;
                n->op = op;
                n->args = {left, right};
                return n;
            }
        return left;
    }

    Node concat()
    {
        Node first = primary();
        if (!first)
            return nullptr;
        // A lone primary is returned unwrapped, so only a real concatenation becomes a Concat
        // node.
        if (!(peek('&') || peek('+')))
            return first;
        auto n = std::make_shared<TExprNode>();
        n->kind = TExprNode::Concat;
        n->args.push_back(first);
        // Both & and + join text: '1 + 2' gives '12', because each part is formatted, not added.
        while (take(u"&") || take(u"+")) {
            Node next = primary();
            if (!next)
                return nullptr;
            n->args.push_back(next);
        }
        return n;
    }

    bool peek(char c)
    {
        skipBlanks();
        return m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(c);
    }

    Node fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return nullptr;
    }

    Node primary()
    {
        skipBlanks();
        if (m_pos >= m_s.size())
            return fail(QStringLiteral("expression ends too early"));
        const QChar c = m_s[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return stringLiteral(c);
        // A minus is a sign only directly before a digit, so '-5' is a number and '-x' is an
        // error.
        if (c.isDigit() || (c == QLatin1Char('-') && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit()))
            return numberLiteral();
        if (take(u"(")) {
            Node inner = comparison();
            if (!inner)
                return nullptr;
            if (!take(u")"))
                return fail(QStringLiteral("missing )"));
            return inner;
        }
        if (c.isLetter() || c == QLatin1Char('_'))
            return name();
        return fail(QStringLiteral("unexpected \"%1\"").arg(c));
    }

    Node stringLiteral(QChar quote)
    {
        QString text;
        ++m_pos;
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == quote) {
                // A doubled quote inside the text stands for one quote: 'it''s' gives it's.
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == quote) {
                    text += quote;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                auto n = std::make_shared<TExprNode>();
                n->literal = text;
                return n;
            }
            text += m_s[m_pos++];
        }
        return fail(QStringLiteral("text without closing quote"));
    }

    Node numberLiteral()
    {
        const int start = m_pos++;
        // Only digits and points are taken, with no exponent; '1.2.3' is taken whole and then
        // fails to convert.
        while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.')))
            ++m_pos;
        bool ok = false;
        const double v = QStringView(m_s).mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("bad number"));
        auto n = std::make_shared<TExprNode>();
        n->literal = v;
        return n;
    }

    QString identifier()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && (m_s[m_pos].isLetterOrNumber() || m_s[m_pos] == QLatin1Char('_')))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }

    Node fieldAfter(const QString& dataset)
    {
        if (m_pos >= m_s.size() || m_s[m_pos] != QLatin1Char('.'))
            return fail(QStringLiteral("\"%1\" is no field: write dataset.field").arg(dataset));
        ++m_pos;
        const QString field = identifier();
        if (field.isEmpty())
            return fail(QStringLiteral("field name missing after \"%1.\"").arg(dataset));
        auto n = std::make_shared<TExprNode>();
        n->kind = TExprNode::Field;
        n->dataset = dataset;
        n->field = field;
        return n;
    }

    Node name()
    {
        const QString id = identifier();
        const QString upper = id.toUpper();
        // SUM is the function only when an opening parenthesis follows; otherwise the name is
        // handled like any other.
        if (upper == u"SUM" && take(u"(")) {
            skipBlanks();
            // The argument must be dataset.field; the parsed Field node is reused and retyped as
            // Sum.
            Node field = fieldAfter(identifier());
            if (!field)
                return nullptr;
            if (!take(u")"))
                return fail(QStringLiteral("missing ) after SUM"));
            field->kind = TExprNode::Sum;
            return field;
        }
        // A point after any name, keywords included, makes it a field, so 'page.x' reads column x
        // of dataset page.
        if (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('.'))
            return fieldAfter(id);
        static const QHash<QString, TExprNode::Kind> words{{QStringLiteral("PAGE"), TExprNode::Page},
                                                          {QStringLiteral("PAGES"), TExprNode::Pages},
                                                          {QStringLiteral("TOTALPAGES"), TExprNode::Pages},
                                                          {QStringLiteral("DATE"), TExprNode::Date},
                                                          {QStringLiteral("TIME"), TExprNode::Time}};
        const auto it = words.find(upper);
        if (it == words.end())
            return fail(QStringLiteral("unknown name \"%1\"").arg(id));
        auto n = std::make_shared<TExprNode>();
        n->kind = *it;
        return n;
    }

    const QString& m_s;
    int m_pos = 0;
    QString m_error;
};

// Builds sums[k] = total of the first k rows once per dataset and column, counting non-numbers as
// 0, then answers by lookup. Values 5, 'x', 3 give 0, 5, 5, 8, so rows 2 returns 5. rows is
// clamped to 0..RowCount, and the cache lives as long as the context does.
double prefixSum(const TEvalContext& ctx, const TReportDataset* set, int column, int rows)
{
    auto& sums = ctx.prefixSums[qMakePair(set, column)];
    // The vector always starts with 0, so once built it is never empty and later calls skip the
    // loop.
    if (sums.empty()) {
        sums.reserve(size_t(set->RowCount()) + 1);
        double total = 0;
        sums.push_back(0);
        for (int r = 0; r < set->RowCount(); ++r) {
            double v = 0;
            if (ToNumber(set->Value(r, column), v))
                total += v;
            sums.push_back(total);
        }
    }
    return sums[size_t(qBound(0, rows, int(sums.size()) - 1))];
}

// The comparison is numeric when both sides read as numbers, so '10' > '9'. Otherwise it is a
// case-sensitive text comparison, where '10' compared with '9x' comes out smaller.
int compareValues(const QVariant& a, const QVariant& b)
{
    double x = 0, y = 0;
    if (ToNumber(a, x) && ToNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a.toString(), b.toString());
}

// Null is false and a bool is itself. A number is true when nonzero, so the text '0' is false; any
// other text is true when it is not empty.
bool truth(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    double d = 0;
    if (ToNumber(v, d))
        return d != 0;
    return !v.toString().isEmpty();
}

} // namespace

bool TExprNode::bind(const TEvalContext& ctx) const
{
    // Without a map, or with an unknown dataset or column, a field reads Null and a sum reads 0.
    if (!ctx.datasets)
        return false;
    const auto it = ctx.datasets->find(dataset);
    if (it == ctx.datasets->end())
        return false;
    if (boundSet != it->second) {
        boundSet = it->second;
        boundColumn = boundSet->FieldIndex(field);
    }
    return boundColumn >= 0;
}

QVariant TExprNode::evaluate(const TEvalContext& ctx) const
{
    switch (kind) {
    case Literal:
        return literal;
    case Field: {
        if (!bind(ctx))
            return {};
        // Only the master dataset follows the current row; every other dataset is read at its
        // first row, and a row past the end gives Null.
        const int row = boundSet == ctx.master ? ctx.masterRow : 0;
        return row < boundSet->RowCount() ? boundSet->Value(row, boundColumn) : QVariant();
    }
    case Sum: {
        if (!bind(ctx))
            return 0.0;
        // On the master, SUM adds the rows printed so far, a running total; on any other dataset
        // it adds all rows.
        const int rows = boundSet == ctx.master ? ctx.masterRowsDone : boundSet->RowCount();
        return prefixSum(ctx, boundSet, boundColumn, rows);
    }
    case Page:
        return ctx.page;
    case Pages:
        return ctx.totalPages;
    case Date:
        return ctx.now.date().toString(QStringLiteral("yyyy-MM-dd"));
    case Time:
        return ctx.now.time().toString(QStringLiteral("H:mm:ss"));
    case Concat: {
        QString text;
        for (const auto& a : args)
            text += FormatValue(a->evaluate(ctx), QString(), false);
        return text;
    }
    case Compare: {
        const int c = compareValues(args[0]->evaluate(ctx), args[1]->evaluate(ctx));
        if (op == u"=")
            return c == 0;
        if (op == u"<>")
            return c != 0;
        if (op == u"<")
            return c < 0;
        if (op == u">")
            return c > 0;
        if (op == u"<=")
            return c <= 0;
        return c >= 0;
    }
    }
    return {};
}

TExpression TExpression::Parse(const QString& text, QString* error)
{
    TExpression e;
    // Blank text gives a valid Literal node holding Null, which tests false; in that case error is
    // left as it was.
    if (text.trimmed().isEmpty()) {
        e.m_root = std::make_shared<TExprNode>();
        e.m_ok = true;
        return e;
    }
    QString why;
    e.m_root = Parser(text).parse(why);
    e.m_ok = e.m_root != nullptr;
    if (error)
        *error = why;
    return e;
}

QVariant TExpression::Evaluate(const TEvalContext& ctx) const { return m_ok ? m_root->evaluate(ctx) : QVariant(); }

bool TExpression::Test(const TEvalContext& ctx) const { return truth(Evaluate(ctx)); }

// Adjacent literal characters are merged into one segment. 'No. [a.b] of [PAGES]' gives 'No. ',
// a.b, ' of ', PAGES. '[[' gives one '['; a '[' with no later ']' stays literal, and ']' needs no
// doubling.
TTextTemplate TTextTemplate::Parse(const QString& text)
{
    TTextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('[')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                literal += QLatin1Char('[');
                i += 2;
                continue;
            }
            // The first ']' closes the expression, so an expression cannot contain one.
            const int close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close > i) {
                const QString source = text.mid(i + 1, close - i - 1);
                TExpression expr = TExpression::Parse(source);
                if (expr.isValid()) {
                    if (!literal.isEmpty())
                        t.m_segments.push_back({literal, {}, false});
                    literal.clear();
                    // The pending literal is flushed first, so the segments keep the order of the
                    // text.
                    t.m_segments.push_back({QString(), expr, true});
                } else {
                    literal += text.mid(i, close - i + 1);   // shown as written, so the fault is seen
                }
                i = close + 1;
                continue;
            }
        }
        literal += text[i++];
    }
    if (!literal.isEmpty())
        t.m_segments.push_back({literal, {}, false});
    return t;
}

// The one format and blank-zero setting apply to every expression segment; a template with no
// segments gives empty text.
QString TTextTemplate::Evaluate(const TEvalContext& ctx, const QString& format, bool blankZero) const
{
    // Most objects show one field or one caption: their text is that text itself, not a copy.
    if (m_segments.size() == 1) {
        const Segment& s = m_segments.front();
        return s.isExpr ? FormatValue(s.expr.Evaluate(ctx), format, blankZero) : s.literal;
    }
    QString out;
    for (const Segment& s : m_segments)
        out += s.isExpr ? FormatValue(s.expr.Evaluate(ctx), format, blankZero) : s.literal;
    return out;
}

namespace {

// Sign, digits with at most one point, an exponent; or a word for infinity or no number. Wider
// than the conversion, never narrower: it only spares the conversion texts that cannot be one.
bool ShapedLikeNumber(QStringView text)
{
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.sliced(1);
    // Only these whole words count, in any case; 'info' fails at the digit check.
    for (const char16_t* word : {u"inf", u"infinity", u"nan"}) {
        if (text.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype digits = 0;
    // At least one digit is needed, before or after the point: '.5' and '5.' pass, '.' alone
    // fails.
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype start = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
        }
        // An exponent mark needs digits, so '1e' and '1e+' fail.
        if (i == start)
            return false;
    }
    // Any character left over, as in '1,234' or '12:30', rejects the text.
    return i == text.size();
}

// The plain decimal texts of a bill ("123.25", "-7", "1e3") read by the standard conversion, which
// rounds as exactly as the full one and skips its locale rules. Anything else, and a result too
// large or too small to be a normal number, is left to the full conversion.
bool QuickToNumber(QStringView text, double& out)
{
    char ascii[64];
    // from_chars accepts no leading plus, so it is dropped here; a minus passes through to it.
    if (text.startsWith(u'+'))
        text = text.sliced(1);
    // Empty text, text over 64 characters and text with any non-ASCII character go to the full
    // conversion.
    if (text.isEmpty() || text.size() > qsizetype(sizeof ascii))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return false;
        ascii[i] = char(c);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + text.size(), value);
    // The whole text must convert, and only zero or a normal result is kept. A text that
    // from_chars reads as infinity or not-a-number is declined and left to the full conversion.
    if (error != std::errc() || end != ascii + text.size() || !(value == 0 || std::isnormal(value)))
        return false;
    out = value;
    return true;
}

} // namespace

bool ToNumber(const QVariant& value, double& out)
{
    if (!value.isValid() || value.isNull())
        return false;
    // Values already of a number type convert directly, with no text work.
    if (IsNumberType(value)) {
        out = value.toDouble();
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    // Names, household numbers, times and other words are told apart by their shape: the full
    // conversion costs more than laying the text out.
    const QStringView text = QStringView(*static_cast<const QString*>(value.constData())).trimmed();
    if (!ShapedLikeNumber(text))
        return false;
    if (QuickToNumber(text, out))
        return true;
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// Null shows as empty text. The number of decimals is the count of characters after the format's
// first point: with '0.00', 1234.5 gives '1234.50'. '0' gives no decimals and '#,##0.0' gives one,
// with no grouping.
QString FormatValue(const QVariant& value, const QString& format, bool blankZero)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // A text shows as it stands unless a format or a blank zero asks whether it reads as a number.
    if (value.typeId() == QMetaType::QString && format.isEmpty() && !blankZero)
        return *static_cast<const QString*>(value.constData());
    double number = 0;
    const bool numeric = ToNumber(value, number);
    // Zero is blanked only when the value reads as a number: the text '0.0' is blanked, the text
    // 'none' is not.
    if (blankZero && numeric && number == 0)
        return QString();
    if (numeric && !format.isEmpty()) {
        const int dot = format.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : int(format.size()) - dot - 1;
        return QString::number(number, 'f', decimals);
    }
    // Without a format, doubles show up to 15 significant digits, so 0.1+0.2 shows as 0.3.
    // Number-shaped text reaches the default case and shows as written.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(number, 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return value.toString();
    }
}

} // namespace lanhe::report
