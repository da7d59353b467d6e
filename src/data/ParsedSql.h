#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// A statement with its ":name" parameters turned into positional ones ("?"), and the names in
// order of appearance. Quoted literals and names are copied unchanged, so a time such as '12:30'
// in a literal is no parameter. A name that stands twice takes one value: values are kept per
// slot, one slot per distinct name, names compared without case.
struct TParsedSql
{
    QString text;                   // the positional statement
    QStringList params;             // each position's name as the SQL spells it
    std::vector<int> slot;          // the slot of each position
    QStringList slotKeys;           // the name of each slot, in lower case
    QStringList slotNames;          // the name of each slot as the SQL first spells it
    QHash<QString, int> slotIndex;  // each slot's name in lower case, and the slot

    // The slot of a name as a caller gives it, with or without its colon, in any case; -1 when the
    // statement holds no such name.
    int SlotOf(const QString& name) const;
    // Whether `slot` is a slot of the statement whose name the SQL spells as `name`: callers mostly
    // give the names as the SQL writes them, in its order, so the slot after the one given before
    // is tried first.
    bool SpelledAs(int slot, const QString& name) const
    {
        return slot >= 0 && slot < slotNames.size() && slotNames[slot] == name;
    }
};

TParsedSql ParseSql(const QString& sql);
