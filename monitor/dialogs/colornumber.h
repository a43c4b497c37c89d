#pragma once

#include <QColor>
#include <QtGlobal>

namespace zpv {

// Colour numbers hold blue, green and red from the high byte down
// (0x00BBGGRR): 0x0040C0 is orange-brown, 0xFF0000 is blue.
inline QColor colorFromNumber(quint32 number)
{
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// Layout sizes are kept in twips; the screen has 15 twips per pixel.
inline int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

} // namespace zpv
