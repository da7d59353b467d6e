/*
 * Scans a statement once, left to right, in runs of three kinds. A quoted literal or bracketed
 * name is copied through to its closing mark. A ":name" becomes "?" and is recorded with its slot.
 * Any other text is copied up to the next quote or colon. SlotOf then finds a slot by a caller's
 * spelling of the name.
 */
#include "data/ParsedSql.h"

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool StartsQuoted(QChar c) { return c == u'\'' || c == u'"' || c == u'['; }

} // namespace

int TParsedSql::SlotOf(const QString& name) const
{
    // Callers mostly write the name as the SQL does, in lower case: it is looked up as given.
    if (!name.startsWith(u':') && name.isLower())
        return slotIndex.value(name, -1);
    const QStringView bare = name.startsWith(u':') ? QStringView(name).sliced(1) : QStringView(name);
    return slotIndex.value(bare.toString().toLower(), -1);
}

TParsedSql ParseSql(const QString& sql)
{
    TParsedSql out;
    out.text.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (StartsQuoted(c)) {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            // An unclosed quote makes the rest of the statement part of the literal.
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out.text += QStringView(sql).sliced(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            const QString key = name.toLower();
            out.params.append(name);
            const auto known = out.slotIndex.constFind(key);
            if (known == out.slotIndex.constEnd()) {
                out.slot.push_back(int(out.slotKeys.size()));
                out.slotIndex.insert(key, int(out.slotKeys.size()));
                out.slotKeys.append(key);
                out.slotNames.append(name);
            } else {
                out.slot.push_back(*known);
            }
            out.text += u'?';
            i = end;
        } else {
            qsizetype end = i + 1;
            // The run stops at every colon, even one that starts no name, so the next pass can
            // decide.
            while (end < sql.size() && !StartsQuoted(sql[end]) && sql[end] != u':')
                ++end;
            out.text += QStringView(sql).sliced(i, end - i);
            i = end;
        }
    }
    return out;
}
