#pragma once
#include <QString>
#include <QStringList>

// The short word lists the other pages offer in their drop-down fields: estate areas (x_ssqyb),
// fee-item names (x_kxnrb) and remark words (x_kxlbb).
namespace lanhe {

// Every estate area, sorted, through qcx.
QStringList AreaNames();
// Reopens the area grid's query qjzqy.
void OpenAreaList();
// An area is stored as typed; the same text twice gives two rows.
void AddArea(const QString& area);
void DeleteArea(qlonglong iid);

enum class TWordList { FeeItems, Remarks };

// Reopens the grid's query of the list (qkxnrsz or qkxlb).
void OpenWordList(TWordList list);
// Stores the word once: a row with the same text is replaced by a new one.
void SaveWord(TWordList list, const QString& word);
void DeleteWord(TWordList list, qlonglong iid);

} // namespace lanhe
