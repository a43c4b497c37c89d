/*
 * Draws a button's surface through a GdiDc: a figure made of lines, frames, an ellipse or bevels,
 * a picture at one of nine anchor points, and a caption that is plain or rotated, with an optional
 * shadow. It also draws a dotted focus outline. Colour numbers pass through ToRgb, and mid-points
 * are rounded with nearest, so halves round the same way on any host. Routines that select a pen
 * end by selecting the stock black pen.
 */
#include "apidecs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ApiDecs {

// Example: 2.5 has floor 2 and fraction 0.5, and 2 is even, so the result is 2; 3.5 gives 4. For
// -2.5 the floor is -3 and fmod gives -1, so the result is -2.
int nearest(double v)
{
    // Round half to even, whatever rounding mode the host left set.
    const double down = std::floor(v);
    const double frac = v - down;
    double result = down;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(down, 2.0) != 0.0))
        result = down + 1.0;
    return int(result);
}

ColorRef ToRgb(OleColor colour, const QPalette &palette)
{
    // A colour with the high bit clear is already RGB and comes back unchanged. With the bit set,
    // the rest is an index for systemColor: 0x8000000F gives index 15.
    if ((colour & 0x80000000u) == 0)
        return colour;
    return systemColor(int(colour - 0x80000000u), palette);
}

namespace {

// Beyond this many nested lines every further bevel line lies off the
// surface, so the loops stop there instead of running on for huge widths.
int lineLimit(const GdiRect &r)
{
    // Example: a rectangle 0,0,100,40 gives 102, so a width of 500 still draws only 102 bevel
    // lines.
    return std::max(r.right - r.left, r.bottom - r.top) + 2;
}

// The pen is always one pixel wide, so w counts nested lines, not pen width, and w of 0 or less
// draws nothing. Colour f takes the top and left edges and s the bottom and right. Example: k=1
// draws row 0 from x 0 to 99 for Rt=100, k=2 draws row 1 from 1 to 98, and the first right-hand
// column sits at x 98.
void bevel(GdiDc &dc, const GdiRect &r, int lineStyle, int w, ColorRef f, ColorRef s)
{
    const int L = r.left, T = r.top, Rt = r.right, B = r.bottom;
    const int n = std::min(w, lineLimit(r));
    dc.selectPen(lineStyle, 1, f);
    for (int k = 1; k <= n; ++k) {
        dc.line(L + k - 1, T + k - 1, Rt - k, T + k - 1);
        dc.line(L + k - 1, T + k - 1, L + k - 1, B - k);
    }
    dc.selectPen(lineStyle, 1, s);
    for (int k = 1; k <= n; ++k) {
        dc.line(L + k - 1, B - k, Rt - k, B - k);
        dc.line(Rt - k - 1, T + k - 1, Rt - k - 1, B - k);
    }
}

// This works like bevel, but the outer lines reach one pixel further (Rt-k+1, B-k+1), and the
// bottom lines start a row higher at B-k-1.
void bevelWithInnerFrame(GdiDc &dc, const GdiRect &r, int lineStyle, int w, int d, int iw,
                         ColorRef f, ColorRef s)
{
    const int L = r.left, T = r.top, Rt = r.right, B = r.bottom;
    const int limit = lineLimit(r);
    const int n = std::min(w, limit);
    dc.selectPen(lineStyle, 1, f);
    for (int k = 1; k <= n; ++k) {
        dc.line(L + k - 1, T + k - 1, Rt - k + 1, T + k - 1);
        dc.line(L + k - 1, T + k - 1, L + k - 1, B - k + 1);
    }
    dc.selectPen(lineStyle, 1, s);
    for (int k = 1; k <= n; ++k) {
        dc.line(L + k - 1, B - k - 1, Rt - k - 1, B - k - 1);
        dc.line(Rt - k - 1, T + k - 1, Rt - k - 1, B - k + 1);
    }
    // The inner frame, D pixels inside, in the opposite colouring. It is
    // drawn even when the outer frame has no lines.
    const int first = w + d;
    // Rings run inclusive from w+d to w+d+iw, so there are iw+1 of them, capped at the line limit.
    // The max keeps one ring even when first already lies past the limit. Example: w=1, d=1, iw=1
    // draws rings 2 and 3. A negative iw puts last below first and draws none.
    const int last = std::min(w + d + iw, std::max(first, limit));
    dc.selectPen(lineStyle, 1, s);
    for (int j = first; j <= last; ++j) {
        dc.line(L + j - 1, T + j - 1, Rt - j + 1, T + j - 1);
        dc.line(L + j - 1, T + j - 1, L + j - 1, B - j + 1);
    }
    dc.selectPen(lineStyle, 1, f);
    for (int j = first; j <= last; ++j) {
        dc.line(L + j - 1, B - j - 1, Rt - j - 1, B - j - 1);
        dc.line(Rt - j - 1, T + j - 1, Rt - j - 1, B - j + 1);
    }
}

} // namespace

// The first shape is drawn in f with pen width w, then a copy in s that is moved or inset by w.
// Figures 8 to 11 are the exception and draw one-pixel bevels. Unknown figure numbers draw
// nothing. d and iw matter only to figures 10 and 11, and corner only to figure 6.
void DrawFigure(GdiDc &dc, const GdiRect &r, int lineStyle, int figure, int w, OleColor s,
                OleColor f, int corner, int appearance, bool mouseOver, bool userMode, int d,
                int iw, const QPalette &palette)
{
    // A flat button shows its figure at run time only while the mouse is over it.
    if (userMode && appearance == 1 && !mouseOver)
        return;
    ColorRef fc = ToRgb(f, palette);
    ColorRef sc = ToRgb(s, palette);
    const int L = r.left, T = r.top, Rt = r.right, B = r.bottom;
    dc.selectPen(lineStyle, w, fc);
    switch (figure) {
    case 1: {
        // The line sits at half of B, not at half the height from T. Example: B=25, w=2 gives row
        // nearest(12.5)=12 and the s copy at nearest(14.5)=14.
        dc.line(Rt, nearest(B / 2.0), L, nearest(B / 2.0));
        dc.selectPen(lineStyle, w, sc);
        dc.line(Rt, nearest(B / 2.0 + w), L, nearest(B / 2.0 + w));
        break;
    }
    case 2: {
        dc.line(nearest(Rt / 2.0), T, nearest(Rt / 2.0), B);
        dc.selectPen(lineStyle, w, sc);
        dc.line(nearest(Rt / 2.0 + w), T, nearest(Rt / 2.0 + w), B);
        break;
    }
    case 3:
        dc.line(L, T, Rt, B);
        dc.selectPen(lineStyle, w, sc);
        dc.line(L, T + w, Rt, B + w);
        break;
    case 4:
        dc.line(Rt, T, L, B);
        dc.selectPen(lineStyle, w, sc);
        dc.line(Rt, T + w, L, B + w);
        break;
    case 5:
    case 6: {
        // The f shape uses a pen two pixels wider, inset q+1. The s shape uses width w, inset w+q.
        // Example: w=2 gives q=1, an outer inset of 2 and an inner inset of 3.
        const int q = nearest(w / 2.0);
        dc.selectPen(lineStyle, w + 2, fc);
        if (figure == 5)
            dc.rectangle(L + q + 1, T + q + 1, Rt - q - 1, B - q - 1);
        else
            dc.roundRect(L + q + 1, T + q + 1, Rt - q - 1, B - q - 1, corner, corner);
        dc.selectPen(lineStyle, w, sc);
        if (figure == 5)
            dc.rectangle(L + w + q, T + w + q, Rt - w - q, B - w - q);
        else
            dc.roundRect(L + w + q, T + w + q, Rt - w - q, B - w - q, corner, corner);
        break;
    }
    case 7: {
        // Example: w=1 gives q = nearest(1.5) = 2.
        const int q = nearest(w / 2.0 + 1);
        dc.ellipse(L + q, T + q, Rt - q, B - q);
        dc.selectPen(lineStyle, w, sc);
        dc.ellipse(L + w + q, T + w + q, Rt - w - q, B - w - q);
        break;
    }
    case 8:
    case 9:
        // OutSet3D is Inset3D with the colours exchanged.
        if (figure == 9)
            std::swap(fc, sc);
        bevel(dc, r, lineStyle, w, fc, sc);
        break;
    case 10:
    case 11:
        if (figure == 11)
            std::swap(fc, sc);
        bevelWithInnerFrame(dc, r, lineStyle, w, d, iw, fc, sc);
        break;
    default:
        break;
    }
    dc.selectStockBlackPen();
}

// The position comes from a 3×3 grid: alignments 0–2 are the top row, 3–5 the middle and 6–8 the
// bottom, each left, centre or right. Edges keep a margin of w+3, except alignment 1, whose top is
// w+2. Unknown alignments place the picture at 0,0.
void DrawPicture(GdiDc &dc, const GdiRect &r, const KnobbyPicture &picture, int pictureAlignment,
                 int width, int height, int w)
{
    if (!picture.hasHandle())
        return;
    const int m = w + 3;
    const int Rt = r.right, B = r.bottom;
    int x = 0;
    int y = 0;
    switch (pictureAlignment) {
    case 0:
        x = m;
        y = m;
        break;
    case 1:
        // The picture is centred on Rt: Rt=100 and width 32 give x = nearest(34.0) = 34.
        x = nearest((Rt - width) / 2.0);
        y = w + 2;
        break;
    case 2:
        x = Rt - width - m;
        y = m;
        break;
    case 3:
        x = m;
        y = nearest((B - height) / 2.0);
        break;
    case 4:
        x = nearest((Rt - width) / 2.0);
        y = nearest((B - height) / 2.0);
        break;
    case 5:
        x = Rt - width - m;
        y = nearest((B - height) / 2.0);
        break;
    case 6:
        x = m;
        y = B - height - m;
        break;
    case 7:
        x = nearest((Rt - width) / 2.0);
        y = B - height - m;
        break;
    case 8:
        x = Rt - width - m;
        y = B - height - m;
        break;
    default:
        break;
    }
    switch (picture.type()) {
    case KnobbyPicture::Type::Bitmap:
        dc.bitBlt(x, y, width, height, picture.image());
        break;
    case KnobbyPicture::Type::Icon:
        dc.drawIcon(x, y, picture.image());
        break;
    default:
        // Metafiles are not drawn.
        break;
    }
}

void DrawCaptionText(GdiDc &dc, const GdiRect &r, int fontAlignment, const QString &caption)
{
    unsigned flags = 0;
    if (fontAlignment >= 0 && fontAlignment <= 8) {
        static constexpr unsigned rows[] = {0x20, 0x24, 0x28};
        // Example: alignment 7 gives rows[2] | 1. Alignments 9–11 use 0x10 plus 0–2, and any other
        // value draws nothing.
        flags = rows[fontAlignment / 3] | unsigned(fontAlignment % 3);
    } else if (fontAlignment >= 9 && fontAlignment <= 11) {
        flags = 0x10 | unsigned(fontAlignment - 9);
    } else {
        return;
    }
    // GdiRect excludes right and bottom, but a QRect built from two points includes both. So
    // 0,0,100,30 becomes the QRect from 0,0 to 99,29.
    dc.drawText(caption, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), flags);
}

void DrawRotatedCaption(GdiDc &dc, const GdiRect &r, const QFont &font, const QString &caption,
                        int rotDegree, int rotMinX, int rotMinY, double dpiY)
{
    // A pixel-sized font reports -1 points, so its size is rebuilt from pixels. Example: 10 points
    // at 96 dpi gives h = nearest(13.33) = 13.
    double points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / dpiY;
    const int h = nearest(points * dpiY / 72.0);
    QFont rotated = font;
    if (rotated.family().size() > 31)
        rotated.setFamily(rotated.family().left(31));
    const QFont previous = dc.font();
    dc.selectFont(rotated);
    int x = 0;
    int y = 0;
    // The start corner depends on the angle: 0–90 starts bottom left, above 90 to 180 bottom
    // right, above 180 to 270 top right, and above 270 to 360 top left. Each is moved inward by
    // rotMinX, rotMinY and h. Angles outside 0–360 start at 0,0.
    if (rotDegree >= 0 && rotDegree <= 90) {
        x = r.left + rotMinX;
        y = r.bottom - h - rotMinY;
    } else if (rotDegree > 90 && rotDegree <= 180) {
        x = r.right - h - rotMinX;
        y = r.bottom - h - rotMinY;
    } else if (rotDegree > 180 && rotDegree <= 270) {
        x = r.right - h - rotMinX;
        y = r.top + h + rotMinY;
    } else if (rotDegree > 270 && rotDegree <= 360) {
        x = r.left + h + rotMinX;
        y = r.top + h + rotMinY;
    }
    // textOut takes tenths of a degree, so 90 becomes 900.
    dc.textOut(x, y, caption, rotDegree * 10, h);
    dc.selectFont(previous);
}

void DrawCaption(GdiDc &dc, const GdiRect &r, const QFont &font, int fontAlignment,
                 OleColor textColour, OleColor shadowColour, int font3D, const QString &caption,
                 int rotDegree, int rotMinX, int rotMinY, int font3DDistance,
                 const QPalette &palette, double dpiY)
{
    const ColorRef text = ToRgb(textColour, palette);
    const ColorRef shadow = ToRgb(shadowColour, palette);
    GdiRect inset{r.left + 8, r.top + 3, r.right - 8, r.bottom - 3};
    const auto draw = [&](const GdiRect &at) {
        if (fontAlignment >= 0 && fontAlignment <= 11)
            DrawCaptionText(dc, at, fontAlignment, caption);
        else if (fontAlignment == 12)
            DrawRotatedCaption(dc, at, font, caption, rotDegree, rotMinX, rotMinY, dpiY);
    };
    int d = 0;
    if (font3D != 0) {
        // Font3D 1 moves the shadow up and left by the distance, and 2 moves it down and right.
        // Other non-zero values put the shadow right under the text. Example: distance 2 with
        // Font3D 1 moves the inset corner from 8,3 to 6,1.
        d = font3D == 1 ? font3DDistance : font3D == 2 ? -font3DDistance : 0;
        const GdiRect moved{inset.left - d, inset.top - d, inset.right - d, inset.bottom - d};
        dc.setTextColor(shadow);
        draw(moved);
    }
    // The shadow uses the dc's current background mode. The caption always goes on transparent, on
    // top of the shadow.
    dc.setBkMode(GdiDc::TRANSPARENT);
    dc.setTextColor(text);
    draw(inset);
}

void DrawFocusOutline(GdiDc &dc, const GdiRect &rect, int figure, OleColor colour, int corner,
                      const QPalette &palette)
{
    dc.selectPen(GdiDc::PS_DOT, 1, ToRgb(colour, palette));
    const int L = rect.left + 1, T = rect.top + 1, R = rect.right - 1, B = rect.bottom - 1;
    if (figure == 6)
        dc.roundRect(L, T, R, B, corner, corner);
    else if (figure == 7)
        dc.ellipse(L, T, R, B);
    else
        dc.rectangle(L, T, R, B);
    dc.selectStockBlackPen();
}

} // namespace ApiDecs
