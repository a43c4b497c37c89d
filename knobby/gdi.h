#pragma once

#include "knobby_export.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

#include <vector>

// A colour reference: blue, green, red from the high byte down (0x00BBGGRR).
using ColorRef = quint32;

KNOBBY_EXPORT QColor colorFromRef(ColorRef colour);
KNOBBY_EXPORT ColorRef refFromColor(const QColor &colour);
// The system colour of the given index (0 to 24) from the palette.
KNOBBY_EXPORT ColorRef systemColor(int index, const QPalette &palette);

// A small device context over an image, drawing the way the classic
// graphics interface does for the same arguments: no antialiasing, lines
// without their end point, outlines with right and bottom edges outside the
// figure, styled cosmetic pens, a pen raster mode, text in a rectangle with
// layout flags, and text at an angle.
class KNOBBY_EXPORT GdiDc
{
public:
    enum PenStyle : int
    {
        PS_SOLID = 0,
        PS_DASH = 1,
        PS_DOT = 2,
        PS_DASHDOT = 3,
        PS_DASHDOTDOT = 4,
        PS_NULL = 5
    };
    enum Rop2 : int
    {
        R2_NOTXORPEN = 10,
        R2_COPYPEN = 13
    };
    enum BkMode : int
    {
        TRANSPARENT = 1,
        OPAQUE = 2
    };
    enum DrawTextFlag : unsigned
    {
        DT_LEFT = 0x0,
        DT_CENTER = 0x1,
        DT_RIGHT = 0x2,
        DT_VCENTER = 0x4,
        DT_BOTTOM = 0x8,
        DT_WORDBREAK = 0x10,
        DT_SINGLELINE = 0x20
    };

    explicit GdiDc(QImage *target);

    QImage *target() const { return m_target; }
    void setTarget(QImage *target) { m_target = target; }

    // Pens: width 0 or 1 is a one-pixel cosmetic pen with the style's dash
    // pattern; a wider pen is always solid, with round ends and joins.
    void selectPen(int style, int width, ColorRef colour);
    void selectStockBlackPen() { selectPen(PS_SOLID, 1, 0); }

    int setRop2(int mode);
    int rop2() const { return m_rop2; }
    void setTextColor(ColorRef colour) { m_textColour = colour; }
    ColorRef textColor() const { return m_textColour; }
    void setBkColor(ColorRef colour) { m_bkColour = colour; }
    ColorRef bkColor() const { return m_bkColour; }
    int setBkMode(int mode);
    int bkMode() const { return m_bkMode; }
    void selectFont(const QFont &font) { m_font = font; }
    const QFont &font() const { return m_font; }

    void moveTo(int x, int y);
    // Draws from the current position up to, but not including, (x, y).
    void lineTo(int x, int y);
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
    void ellipse(int left, int top, int right, int bottom);

    // Fills with a colour, whatever the raster mode (a surface clear).
    void fillRect(const QRect &rect, ColorRef colour);
    // Text in a rectangle with the layout flags above; returns the height drawn.
    int drawText(const QString &text, const QRect &rect, unsigned flags);
    // Text with its cell's top-left at (x, y), turned counter-clockwise by
    // escapement tenths of a degree, in a font whose character cell is
    // cellHeight pixels high.
    void textOut(int x, int y, const QString &text, int escapement, int cellHeight);
    // Source copy of a bitmap, and an icon drawn through its mask.
    void bitBlt(int x, int y, int w, int h, const QImage &source);
    void drawIcon(int x, int y, const QImage &icon);

    // The on/off run lengths of a one-pixel pen of the given style.
    static std::vector<int> dashPattern(int style);

private:
    void plot(int x, int y);
    void strokeMask(const QImage &mask);
    template <typename Paint> void strokeWithPainter(Paint paint);
    void styledPixels(const std::vector<QPoint> &pixels);

    QImage *m_target;
    int m_penStyle = PS_SOLID;
    int m_penWidth = 1;
    ColorRef m_penColour = 0;
    int m_rop2 = R2_COPYPEN;
    ColorRef m_textColour = 0;
    ColorRef m_bkColour = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    QFont m_font;
    QPoint m_position;
};
