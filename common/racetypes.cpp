#include "racetypes.h"

namespace zpv {

QString padField(const QString &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

}  // namespace zpv
