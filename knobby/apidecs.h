#pragma once

#include "gdi.h"
#include "knobby_export.h"
#include "knobbypicture.h"

#include <QFont>
#include <QPalette>
#include <QString>

// Colour number as the control stores it; the high bit names a system colour.
using OleColor = quint32;

// The button's drawing routines. They take everything as arguments and keep
// no state; every pen they select is gone again when they return.
namespace ApiDecs {

// A rectangle the classic way: right and bottom lie outside it.
struct KNOBBY_EXPORT GdiRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// v rounded to the nearest whole number, halves to the even neighbour.
KNOBBY_EXPORT int nearest(double v);
KNOBBY_EXPORT ColorRef ToRgb(OleColor colour, const QPalette &palette);

KNOBBY_EXPORT void DrawFigure(GdiDc &dc, const GdiRect &r, int lineStyle, int figure, int w,
                              OleColor s, OleColor f, int corner, int appearance, bool mouseOver,
                              bool userMode, int d, int iw, const QPalette &palette);
KNOBBY_EXPORT void DrawPicture(GdiDc &dc, const GdiRect &r, const KnobbyPicture &picture,
                               int pictureAlignment, int width, int height, int w);
KNOBBY_EXPORT void DrawCaption(GdiDc &dc, const GdiRect &r, const QFont &font, int fontAlignment,
                               OleColor textColour, OleColor shadowColour, int font3D,
                               const QString &caption, int rotDegree, int rotMinX, int rotMinY,
                               int font3DDistance, const QPalette &palette, double dpiY);
KNOBBY_EXPORT void DrawCaptionText(GdiDc &dc, const GdiRect &r, int fontAlignment,
                                   const QString &caption);
KNOBBY_EXPORT void DrawRotatedCaption(GdiDc &dc, const GdiRect &r, const QFont &font,
                                      const QString &caption, int rotDegree, int rotMinX,
                                      int rotMinY, double dpiY);
KNOBBY_EXPORT void DrawFocusOutline(GdiDc &dc, const GdiRect &rect, int figure, OleColor colour,
                                    int corner, const QPalette &palette);

} // namespace ApiDecs
