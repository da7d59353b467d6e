#pragma once
#include <QString>

class TQuery;

// Statements on the operator table zgxxb. Codes are matched without regard to ASCII letter
// case (the login and the duplicate check agree); passwords are kept only as hashes.
namespace lanhe {

// The operator of that code and password, as the current row of `query`; false when none.
// When several operators share the code, the first (by iid) whose password fits is taken.
bool FindOperatorForLogin(TQuery& query, const QString& code, const QString& password);

bool OperatorCodeExists(const QString& code);
// A new operator of type "收款人"; the password is stored as a hash.
void InsertOperator(const QString& code, const QString& name, const QString& password, const QString& rights);
// Deletes the operators whose code is exactly `code` (as stored).
void DeleteOperator(const QString& code);
// Does the password fit an operator with exactly this stored code?
bool OperatorPasswordFits(const QString& code, const QString& password);
void SetOperatorPassword(const QString& code, const QString& password);
void SetOperatorRights(const QString& code, const QString& rights);

// Operator grid query qzg: every operator, in the order they were added, or without an order
// (as the base-data page fills it on entry).
void OpenOperatorList(bool ordered);

} // namespace lanhe
