/*
 * Classifies a QVariant by its held type alone: the six integer and floating metatypes count as
 * numbers.
 */
#include "common/NumberType.h"

namespace lanhe {

bool IsNumberType(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace lanhe
