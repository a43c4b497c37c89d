#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zpv {

// One frame taken from an antenna unit: which unit and antenna read which
// band, at the unit's own time of day.
struct Detection
{
    qint16 UnitNo = -1;
    qint16 AntennaNo = -1;
    QByteArray ELCode;  // the 8 band bytes as received
    qint16 Hour = 0;
    qint16 Minute = 0;
    qint16 Second = 0;
    qint16 Hundredths = 0;

    friend bool operator==(const Detection &, const Detection &) = default;
};

}  // namespace zpv
