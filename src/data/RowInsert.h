#pragma once
#include "data/StatementCache.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

// An insert on democnn run once a row, its values given in the order of its parameters and
// bound straight into the compiled statement: a print writes thousands of rows of up to sixty
// values, and a value set by name as a QVariant, with a text of its own each, cost a batch of
// bills most of its time. The values reach the file as TQuery binds them (Binding.h): a text
// stays text, an empty one "" and never Null.
//
//   TRowInsert insert(sql);                    // ":name" parameters, as TQuery takes them
//   insert.Text(...); insert.Real(...); ...    // one value a parameter, in their order
//   insert.Run();                              // the row written; the next row starts
class TRowInsert
{
public:
    explicit TRowInsert(const QString& sql);

    // The parameters in their order as the statement spells them, without the colon.
    const QStringList& Params() const { return m_statement->parsed.params; }

    void Text(QStringView text);
    void Utf8(QByteArrayView utf8);         // a text already in UTF-8
    // A text of at most `room` bytes of UTF-8 written in place: returns where, and Written tells
    // how many were put there.
    char* TextRoom(qsizetype room);
    void Written(qsizetype count);
    void Real(double value);
    void Integer(qint64 value);
    void Date(const QDate& date);           // "yyyy-MM-dd"; an invalid date Null
    void Null();

    // Writes the row; values given for other than every parameter, or a statement that fails,
    // throw TDbError, and the next row starts empty.
    void Run();

private:
    struct TValue
    {
        enum class Kind : quint8 { Null, Text, Real, Integer };
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        size_t at = 0;      // a text's bytes in m_texts
        size_t size = 0;
    };
    std::shared_ptr<TStatement> m_statement;
    std::vector<TValue> m_values;
    // The texts of the row one after the other, bound in place once the row is complete.
    std::string m_texts;
    QStringEncoder m_toUtf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
