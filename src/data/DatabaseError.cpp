/*
 * Turns SQLite failures into text for the operator. DatabaseErrorText reduces a result code to its
 * primary code and picks a Chinese cause, from the Causes table or, for a plain error, from driver
 * text naming a missing table or column; the driver's own words follow in brackets.
 * SqliteErrorText feeds it a connection's last code and message.
 */
#include "data/DatabaseError.h"

#include <sqlite3.h>

namespace {

// What each common failure means to the operator, by SQLite's primary result code.
struct TCause
{
    int code;
    const char16_t* text;
};

constexpr TCause Causes[] = {
    {NotOpenResult, u"数据库未打开，请退出本系统后重新登录"},
    {SQLITE_BUSY, u"数据库正被其他收费电脑或程序使用，请稍后再试"},
    {SQLITE_LOCKED, u"数据库正被其他收费电脑或程序使用，请稍后再试"},
    {SQLITE_FULL, u"磁盘已满，数据未能写入，请腾出磁盘空间后再试"},
    {SQLITE_READONLY, u"数据库文件是只读的，数据未能写入"},
    {SQLITE_CANTOPEN, u"无法打开数据库文件，请检查文件及其所在文件夹是否存在、能否写入"},
    {SQLITE_IOERR, u"读写数据库文件时出错，请检查磁盘"},
    {SQLITE_CORRUPT, u"数据库文件已损坏，请用备份恢复数据"},
    {SQLITE_NOTADB, u"数据库文件已损坏，请用备份恢复数据"},
};

// A statement naming a table or column the database lacks: SQLite reports it as a plain error.
bool NamesMissingTableOrColumn(const QString& driverText)
{
    return driverText.startsWith(QLatin1String("no such table")) || driverText.startsWith(QLatin1String("no such column"))
        || driverText.contains(QLatin1String(" has no column named "));
}

} // namespace

std::string DatabaseErrorText(int resultCode, const QString& driverText)
{
    // The primary code is the low byte of an extended code: SQLITE_IOERR_READ, 266, gives 266 &
    // 0xff = 10, SQLITE_IOERR. A negative code such as NotOpenResult is kept whole so that it
    // still matches its own entry.
    const int primary = resultCode < 0 ? resultCode : resultCode & 0xff;
    const char16_t* cause = nullptr;
    // This cause is set before the loop; SQLITE_ERROR is in no entry of Causes, so the loop leaves
    // it in place.
    if (primary == SQLITE_ERROR && NamesMissingTableOrColumn(driverText))
        cause = u"数据库中缺少所需的数据表或字段，可能不是本系统的数据库";
    for (const TCause& known : Causes) {
        if (known.code == primary)
            cause = known.text;
    }
    if (!cause)
        return driverText.toStdString();
    return QStringLiteral("%1（%2）").arg(QString::fromUtf16(cause), driverText).toStdString();
}

std::string SqliteErrorText(sqlite3* connection)
{
    return DatabaseErrorText(sqlite3_errcode(connection),
                             QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(connection))));
}
