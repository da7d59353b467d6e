#include "common/StringUtil.h"

namespace lanhe {

QStringList SplitToStrings(const QString& text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

} // namespace lanhe
