/*
 * Converts between packed 0x00BBGGRR colour references and QColor, maps the classic system colour
 * indices onto palette roles, and carries out the GdiDc drawing calls on a target QImage. With a
 * one-pixel pen, each shape becomes an explicit pixel list: Bresenham for lines, a walked outline
 * for rectangles, a quadrant-sampled curve sorted by angle for ellipses and round corners.
 * styledPixels then applies the dash pattern and plot writes each pixel in the current raster
 * mode. Wider pens go through strokeWithPainter, which paints a white mask with QPainter and then
 * plots each covered pixel once. Fills, text and images use QPainter directly, so the raster mode
 * never touches them.
 */
#include "gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

QColor colorFromRef(ColorRef colour)
{
    // Red is the low byte, then green, then blue, and the top byte is ignored; for example
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

ColorRef refFromColor(const QColor &colour)
{
    // The inverse of colorFromRef: alpha is dropped and the top byte stays zero.
    return ColorRef(colour.red()) | (ColorRef(colour.green()) << 8) |
           (ColorRef(colour.blue()) << 16);
}

ColorRef systemColor(int index, const QPalette &palette)
{
    using R = QPalette::ColorRole;
    // Most entries read the Active colour group; the inactive caption, inactive border and
    // inactive caption text entries read Inactive, and grey text reads the Disabled text colour.
    const auto active = [&](R role) { return refFromColor(palette.color(QPalette::Active, role)); };
    const auto inactive = [&](R role) {
        return refFromColor(palette.color(QPalette::Inactive, role));
    };
    switch (index) {
    case 0: // scroll bar
        return active(R::Mid);
    case 1: // desktop
        return active(R::Dark);
    case 2: // active caption
        return active(R::Highlight);
    case 3: // inactive caption
        return inactive(R::Mid);
    case 4: // menu
        return active(R::Button);
    case 5: // window
        return active(R::Base);
    case 6: // window frame
        return active(R::Shadow);
    case 7: // menu text
        return active(R::ButtonText);
    case 8: // window text
        return active(R::Text);
    case 9: // caption text
        return active(R::HighlightedText);
    case 10: // active border
        return active(R::Button);
    case 11: // inactive border
        return inactive(R::Button);
    case 12: // application workspace
        return active(R::Mid);
    case 13: // highlight
        return active(R::Highlight);
    case 14: // highlight text
        return active(R::HighlightedText);
    case 15: // button face
        return active(R::Button);
    case 16: // button shadow
        return active(R::Dark);
    case 17: // grey text
        return refFromColor(palette.color(QPalette::Disabled, R::Text));
    case 18: // button text
        return active(R::ButtonText);
    case 19: // inactive caption text
        return inactive(R::Text);
    case 20: // button highlight
        return active(R::Light);
    case 21: // 3D dark shadow
        return active(R::Shadow);
    case 22: // 3D light
        return active(R::Midlight);
    case 23: // tool-tip text
        return active(R::ToolTipText);
    case 24: // tool-tip background
        return active(R::ToolTipBase);
    // An index outside 0..24 yields 0, which is black.
    default:
        return 0;
    }
}

GdiDc::GdiDc(QImage *target) : m_target(target) {}

std::vector<int> GdiDc::dashPattern(int style)
{
    switch (style) {
    case PS_DASH:
        // Runs alternate on, off, on, off; dash draws 18 pixels and skips 6, a cycle of 24. Solid,
        // null and unknown styles return an empty pattern, which means no dashing.
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

void GdiDc::selectPen(int style, int width, ColorRef colour)
{
    // A width of 0 or below acts as a one-pixel pen.
    m_penWidth = std::max(width, 1);
    // Wide pens are solid whatever style was asked for.
    m_penStyle = (m_penWidth > 1 && style != PS_NULL) ? PS_SOLID : style;
    // The top byte is masked off so that plot works on RGB only.
    m_penColour = colour & 0xFFFFFF;
}

int GdiDc::setRop2(int mode)
{
    const int previous = m_rop2;
    m_rop2 = mode;
    return previous;
}

int GdiDc::setBkMode(int mode)
{
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

void GdiDc::plot(int x, int y)
{
    // Points outside the image, or a null target, are skipped silently, so callers may hand in
    // pixels that fall off the edge. Scan lines are read as QRgb, so the target must use a 32-bit
    // pixel format.
    if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height())
        return;
    const QColor c = colorFromRef(m_penColour);
    const QRgb src = qRgb(c.red(), c.green(), c.blue());
    QRgb *line = reinterpret_cast<QRgb *>(m_target->scanLine(y));
    // Not-xor sets the pixel to ~(pen ^ dest) on the RGB bits with alpha forced opaque. Doing it
    // twice on one pixel restores the original colour, which is why every outline path gives each
    // pixel only once.
    if (m_rop2 == R2_NOTXORPEN)
        line[x] = 0xFF000000u | (~(src ^ line[x]) & 0x00FFFFFFu);
    else
        line[x] = src;
}

void GdiDc::styledPixels(const std::vector<QPoint> &pixels)
{
    if (m_penStyle == PS_NULL)
        return;
    // The place in the pattern comes from a pixel's index in the list, so the dashes follow the
    // list order, not the geometry.
    const std::vector<int> pattern = dashPattern(m_penStyle);
    int cycle = 0;
    for (int run : pattern)
        cycle += run;
    for (size_t i = 0; i < pixels.size(); ++i) {
        bool on = true;
        if (cycle > 0) {
            // Example with dash-dot {9, 6, 3, 6}, a cycle of 24: index 16 gives pos 16. Run 0
            // leaves 7, run 1 leaves 1, and 1 is less than 3, so it stops in run 2, an even (on)
            // run, and the pixel is drawn.
            int pos = int(i % size_t(cycle));
            size_t run = 0;
            while (pos >= pattern[run]) {
                pos -= pattern[run];
                ++run;
            }
            // Even-numbered runs are on and odd-numbered runs are off.
            on = (run % 2) == 0;
        }
        if (on)
            plot(pixels[i].x(), pixels[i].y());
    }
}

// Each pixel of the mask is drawn once, so a raster mode like not-xor works
// on shapes whose strokes meet or overlap.
void GdiDc::strokeMask(const QImage &mask)
{
    if (m_penStyle == PS_NULL)
        return;
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                plot(x, y);
        }
    }
}

template <typename Paint> void GdiDc::strokeWithPainter(Paint paint)
{
    if (!m_target || m_target->isNull())
        return;
    // The mask has the same size as the target, so its coordinates are target coordinates.
    QImage mask(m_target->size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::white);
        // Wide pens get round caps and joins and no dash pattern, matching selectPen, which forces
        // them solid.
        if (m_penWidth > 1) {
            pen.setWidth(m_penWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        } else {
            pen.setWidth(0);
            pen.setCosmetic(true);
            const std::vector<int> pattern = dashPattern(m_penStyle);
            if (!pattern.empty()) {
                QList<qreal> dashes;
                for (int run : pattern)
                    dashes.append(run);
                pen.setDashPattern(dashes);
            }
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        paint(p);
    }
    // The inner block has ended the QPainter, so the mask is finished before its pixels are
    // plotted with the pen colour and raster mode.
    strokeMask(mask);
}

void GdiDc::moveTo(int x, int y)
{
    // Draws nothing; it only sets where the next lineTo starts.
    m_position = QPoint(x, y);
}

void GdiDc::lineTo(int x, int y)
{
    // The current position moves to the end point on both paths, so a chain of lineTo calls joins
    // up.
    const QPoint from = m_position;
    m_position = QPoint(x, y);
    if (m_penWidth > 1) {
        // The wide stroke is painted whole by QPainter, so its round cap covers the end point too.
        strokeWithPainter([&](QPainter &p) { p.drawLine(from, QPoint(x, y)); });
        return;
    }
    // Bresenham from the start up to the end point, which is left out.
    std::vector<QPoint> pixels;
    // Here dy is negative. Each step moves in x when 2*err >= dy and in y when 2*err <= dx, and in
    // both on a diagonal. The loop stops on reaching the end point, so that point is never added.
    // Example (0,0) to (3,1): err starts at 2 and the pixels are (0,0), (1,0), (2,1). A line from
    // a point to itself draws nothing.
    int x0 = from.x();
    int y0 = from.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x && y0 == y)) {
        pixels.emplace_back(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    styledPixels(pixels);
}

// Leaves the current position at (x2, y2), like lineTo.
void GdiDc::line(int x1, int y1, int x2, int y2)
{
    moveTo(x1, y1);
    lineTo(x2, y2);
}

void GdiDc::rectangle(int left, int top, int right, int bottom)
{
    // Reversed corners are swapped into order, and a box with no width or height draws nothing.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    if (m_penWidth > 1) {
        strokeWithPainter(
            [&](QPainter &p) { p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1)); });
        return;
    }
    // The outline covers columns left..right-1 and rows top..bottom-1, walked
    // once round from the top-left corner so a dash pattern runs on.
    const int r = right - 1;
    const int b = bottom - 1;
    std::vector<QPoint> pixels;
    // The key packs x into the high 32 bits and y into the low ones. The set keeps corners from
    // being drawn twice. It does the same for the whole outline of a box one pixel wide or high,
    // whose sides fall on the same pixels.
    std::unordered_set<long long> seen;
    const auto add = [&](int x, int y) {
        if (seen.insert((static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y)).second)
            pixels.emplace_back(x, y);
    };
    // The four loops walk clockwise: along the top, down the right side, back along the bottom,
    // and up the left side, stopping short of the top row.
    for (int x = left; x <= r; ++x)
        add(x, top);
    for (int y = top + 1; y <= b; ++y)
        add(r, y);
    for (int x = r - 1; x >= left; --x)
        add(x, b);
    for (int y = b - 1; y > top; --y)
        add(left, y);
    styledPixels(pixels);
}

namespace {

using PixelList = std::vector<QPoint>;

// Offsets from a centre that lies on a pixel (odd size) or between two (even
// size): whole numbers, or halves.
double snap(double v, double frac)
{
    // Rounds v to the nearest value of the form whole number plus frac; with frac 0.5, v = 2.3
    // gives floor(2.3) + 0.5 = 2.5.
    return std::floor(v - frac + 0.5) + frac;
}

// The outline of an ellipse that fills the pixels left..right-1 and
// top..bottom-1: for each column and for each row of one quadrant the
// nearest pixel of the curve, mirrored into the other three quadrants.
PixelList ellipsePixels(int left, int top, int right, int bottom)
{
    // Example for left 0 and right 6: cx = 2.5, rx = 2.5 and fx = 0.5, so u takes 0.5, 1.5 and
    // 2.5.
    const double cx = (left + right - 1) / 2.0;
    const double cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left - 1) / 2.0;
    const double ry = (bottom - top - 1) / 2.0;
    const double fx = cx - std::floor(cx);
    const double fy = cy - std::floor(cy);
    std::vector<std::pair<double, double>> quadrant;
    // The curve is sampled both by column and by row. On its steep parts one sample per column
    // would leave gaps, and the row samples fill them; the duplicates this makes are removed by
    // orderedOutline. A zero radius sets t to 0, which gives the full other radius.
    for (double u = fx; u <= rx + 1e-9; u += 1.0) {
        const double t = rx > 0 ? u / rx : 0.0;
        quadrant.emplace_back(u, snap(ry * std::sqrt(std::max(0.0, 1.0 - t * t)), fy));
    }
    for (double v = fy; v <= ry + 1e-9; v += 1.0) {
        const double t = ry > 0 ? v / ry : 0.0;
        quadrant.emplace_back(snap(rx * std::sqrt(std::max(0.0, 1.0 - t * t)), fx), v);
    }
    PixelList pixels;
    for (const auto &[u, v] : quadrant) {
        // u and v carry the same fraction as the centre, so each mirrored point lands on a whole
        // pixel; lround absorbs floating error. Points on the axes come out more than once.
        pixels.emplace_back(int(std::lround(cx + u)), int(std::lround(cy - v)));
        pixels.emplace_back(int(std::lround(cx - u)), int(std::lround(cy - v)));
        pixels.emplace_back(int(std::lround(cx + u)), int(std::lround(cy + v)));
        pixels.emplace_back(int(std::lround(cx - u)), int(std::lround(cy + v)));
    }
    return pixels;
}

// Puts outline pixels in path order round a centre, each pixel once, so a
// dash pattern runs along the outline and not-xor touches a pixel only once.
PixelList orderedOutline(const PixelList &pixels, double cx, double cy)
{
    std::unordered_set<long long> seen;
    std::vector<std::pair<double, QPoint>> keyed;
    for (const QPoint &p : pixels) {
        if (!seen.insert((static_cast<long long>(p.x()) << 32) ^ static_cast<unsigned>(p.y()))
                 .second)
            continue;
        // Clockwise on the screen from the left end of the horizontal axis.
        double angle = std::atan2(cy - p.y(), p.x() - cx);
        // Negating the angle makes ascending keys follow the clockwise order. std::sort is not
        // stable, so pixels with equal keys come out in no set order.
        keyed.emplace_back(-angle, p);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    PixelList ordered;
    ordered.reserve(keyed.size());
    for (const auto &k : keyed)
        ordered.push_back(k.second);
    return ordered;
}

} // namespace

void GdiDc::roundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    if (m_penWidth > 1) {
        strokeWithPainter([&](QPainter &p) {
            p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), cornerW / 2.0,
                              cornerH / 2.0);
        });
        return;
    }
    // The corner size is clamped to the box, and a corner under 2 pixels in either direction falls
    // back to a plain rectangle.
    const int cw = std::clamp(cornerW, 0, right - left);
    const int ch = std::clamp(cornerH, 0, bottom - top);
    if (cw < 2 || ch < 2) {
        rectangle(left, top, right, bottom);
        return;
    }
    // The four corners are the quadrants of one corner ellipse, moved out.
    const PixelList corner = ellipsePixels(0, 0, cw, ch);
    const double ccx = (cw - 1) / 2.0;
    const double ccy = (ch - 1) / 2.0;
    const int shiftX = right - left - cw;
    const int shiftY = bottom - top - ch;
    PixelList pixels;
    for (const QPoint &p : corner) {
        const int x = left + p.x() + (p.x() > ccx ? shiftX : 0);
        const int y = top + p.y() + (p.y() > ccy ? shiftY : 0);
        pixels.emplace_back(x, y);
    }
    // Each straight edge runs from the middle of one corner to the middle of the next and overlaps
    // the arcs; in the example above the top edge covers x = 3..16. The overlap is removed as
    // duplicates.
    const int midX = left + cw / 2;
    const int midY = top + ch / 2;
    for (int x = midX; x <= right - 1 - cw / 2; ++x) {
        pixels.emplace_back(x, top);
        pixels.emplace_back(x, bottom - 1);
    }
    for (int y = midY; y <= bottom - 1 - ch / 2; ++y) {
        pixels.emplace_back(left, y);
        pixels.emplace_back(right - 1, y);
    }
    // Sorting by angle about the box centre turns arcs and edges into one continuous walk for the
    // dash pattern.
    styledPixels(orderedOutline(pixels, (left + right - 1) / 2.0, (top + bottom - 1) / 2.0));
}

void GdiDc::ellipse(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    if (m_penWidth > 1) {
        strokeWithPainter([&](QPainter &p) {
            p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
        });
        return;
    }
    // The same one-pixel path as roundRect, using the whole box as the ellipse.
    styledPixels(orderedOutline(ellipsePixels(left, top, right, bottom), (left + right - 1) / 2.0,
                                (top + bottom - 1) / 2.0));
}

void GdiDc::fillRect(const QRect &rect, ColorRef colour)
{
    if (!m_target || m_target->isNull())
        return;
    QPainter p(m_target);
    // Always an opaque fill with the default composition; m_rop2 and the pen are not used.
    p.fillRect(rect, colorFromRef(colour));
}

namespace {
// Glyphs in the text colour only, with no blended edge pixels.
QFont aliased(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    return font;
}

int qtFlags(unsigned flags)
{
    // Mnemonics are always on, so '&' underlines the next character and "&&" draws one ampersand.
    int qt = Qt::TextShowMnemonic;
    // Centre wins over right when both are set; left is the zero value.
    if (flags & GdiDc::DT_CENTER)
        qt |= Qt::AlignHCenter;
    else if (flags & GdiDc::DT_RIGHT)
        qt |= Qt::AlignRight;
    else
        qt |= Qt::AlignLeft;
    // Vertical placement applies to a single line only; other text starts at the top.
    if (flags & GdiDc::DT_SINGLELINE) {
        if (flags & GdiDc::DT_VCENTER)
            qt |= Qt::AlignVCenter;
        else if (flags & GdiDc::DT_BOTTOM)
            qt |= Qt::AlignBottom;
        else
            qt |= Qt::AlignTop;
    } else {
        // Multi-line text ignores DT_VCENTER and DT_BOTTOM and always starts at the top.
        qt |= Qt::AlignTop;
        if (flags & GdiDc::DT_WORDBREAK)
            qt |= Qt::TextWordWrap;
    }
    return qt;
}
} // namespace

int GdiDc::drawText(const QString &text, const QRect &rect, unsigned flags)
{
    if (!m_target || m_target->isNull())
        return 0;
    QString shown = text;
    if (flags & DT_SINGLELINE) {
        // Line breaks do not break a single line.
        shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    QPainter p(m_target);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(aliased(m_font));
    // The clip keeps text and background inside rect when the layout overflows it.
    p.setClipRect(rect);
    const int qt = qtFlags(flags);
    // The bounds use the same font, flags and text as the drawing, so the opaque background covers
    // only the laid-out text, cut to rect.
    const QRect bounds = p.boundingRect(rect, qt, shown);
    if (m_bkMode == OPAQUE)
        p.fillRect(bounds.intersected(rect), colorFromRef(m_bkColour));
    p.setPen(colorFromRef(m_textColour));
    p.drawText(rect, qt, shown);
    // Returns the laid-out height, even when part of it was clipped off.
    return bounds.height();
}

void GdiDc::textOut(int x, int y, const QString &text, int escapement, int cellHeight)
{
    if (!m_target || m_target->isNull() || text.isEmpty())
        return;
    QFont f = aliased(m_font);
    // A zero or negative cellHeight keeps the selected font's own size.
    if (cellHeight > 0) {
        // A positive height asks for the whole character cell, not the em.
        f.setPixelSize(cellHeight);
        // Example: a cellHeight of 20 whose font reports a height of 23 is resized to
        // lround(20*20/23) = 17. This correction is made once, so the final cell can still be a
        // pixel off.
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != cellHeight)
            f.setPixelSize(std::max(1, int(std::lround(double(cellHeight) * cellHeight / cell))));
    }
    QPainter p(m_target);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    const QFontMetrics fm(f);
    // Translating before rotating turns the text about (x, y). Qt turns clockwise for positive
    // angles on a y-down screen, so the negated angle turns counter-clockwise; 900 gives -90
    // degrees, with text running upward.
    p.translate(x, y);
    p.rotate(-escapement / 10.0);
    if (m_bkMode == OPAQUE)
        p.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), colorFromRef(m_bkColour));
    p.setPen(colorFromRef(m_textColour));
    // The baseline sits at the ascent, so the top of the cell is at the origin.
    p.drawText(QPoint(0, fm.ascent()), text);
}

void GdiDc::bitBlt(int x, int y, int w, int h, const QImage &source)
{
    if (!m_target || m_target->isNull() || source.isNull() || w <= 0 || h <= 0)
        return;
    QPainter p(m_target);
    // Source composition replaces target pixels, alpha included, instead of blending.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x, y), source, QRect(0, 0, w, h));
}

void GdiDc::drawIcon(int x, int y, const QImage &icon)
{
    if (!m_target || m_target->isNull() || icon.isNull())
        return;
    QPainter p(m_target);
    // The default source-over blend leaves the target showing through transparent icon pixels.
    p.drawImage(QPoint(x, y), icon);
}
