#pragma once

#include "apidecs.h"
#include "cmdmm.h"
#include "gdi.h"

#include <QImage>
#include <QRect>

// Renders a control as the host would paint it, at one device pixel per pixel.
inline QImage renderControl(cmdMM &button)
{
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    button.render(&image);
    return image;
}

inline QRgb rgbOf(OleColor colour, const cmdMM &button)
{
    return colorFromRef(ApiDecs::ToRgb(colour, button.palette())).rgb() | 0xFF000000u;
}

inline QRgb pixelAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// The bounding box of every pixel of one colour.
inline QRect boundsOf(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixelAt(image, x, y) == (colour | 0xFF000000u))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}
