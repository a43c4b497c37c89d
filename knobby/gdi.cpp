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
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

ColorRef refFromColor(const QColor &colour)
{
    return ColorRef(colour.red()) | (ColorRef(colour.green()) << 8) |
           (ColorRef(colour.blue()) << 16);
}

ColorRef systemColor(int index, const QPalette &palette)
{
    using R = QPalette::ColorRole;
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
    default:
        return 0;
    }
}

GdiDc::GdiDc(QImage *target) : m_target(target) {}

std::vector<int> GdiDc::dashPattern(int style)
{
    switch (style) {
    case PS_DASH:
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
    m_penWidth = std::max(width, 1);
    // Wide pens are solid whatever style was asked for.
    m_penStyle = (m_penWidth > 1 && style != PS_NULL) ? PS_SOLID : style;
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
    if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height())
        return;
    const QColor c = colorFromRef(m_penColour);
    const QRgb src = qRgb(c.red(), c.green(), c.blue());
    QRgb *line = reinterpret_cast<QRgb *>(m_target->scanLine(y));
    if (m_rop2 == R2_NOTXORPEN)
        line[x] = 0xFF000000u | (~(src ^ line[x]) & 0x00FFFFFFu);
    else
        line[x] = src;
}

void GdiDc::styledPixels(const std::vector<QPoint> &pixels)
{
    if (m_penStyle == PS_NULL)
        return;
    const std::vector<int> pattern = dashPattern(m_penStyle);
    int cycle = 0;
    for (int run : pattern)
        cycle += run;
    for (size_t i = 0; i < pixels.size(); ++i) {
        bool on = true;
        if (cycle > 0) {
            int pos = int(i % size_t(cycle));
            size_t run = 0;
            while (pos >= pattern[run]) {
                pos -= pattern[run];
                ++run;
            }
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
    QImage mask(m_target->size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::white);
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
    strokeMask(mask);
}

void GdiDc::moveTo(int x, int y)
{
    m_position = QPoint(x, y);
}

void GdiDc::lineTo(int x, int y)
{
    const QPoint from = m_position;
    m_position = QPoint(x, y);
    if (m_penWidth > 1) {
        strokeWithPainter([&](QPainter &p) { p.drawLine(from, QPoint(x, y)); });
        return;
    }
    // Bresenham from the start up to the end point, which is left out.
    std::vector<QPoint> pixels;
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

void GdiDc::line(int x1, int y1, int x2, int y2)
{
    moveTo(x1, y1);
    lineTo(x2, y2);
}

void GdiDc::rectangle(int left, int top, int right, int bottom)
{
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
    std::unordered_set<long long> seen;
    const auto add = [&](int x, int y) {
        if (seen.insert((static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y)).second)
            pixels.emplace_back(x, y);
    };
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

void GdiDc::roundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    strokeWithPainter([&](QPainter &p) {
        p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), cornerW / 2.0,
                          cornerH / 2.0);
    });
}

void GdiDc::ellipse(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    strokeWithPainter(
        [&](QPainter &p) { p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1)); });
}

void GdiDc::fillRect(const QRect &rect, ColorRef colour)
{
    if (!m_target || m_target->isNull())
        return;
    QPainter p(m_target);
    p.fillRect(rect, colorFromRef(colour));
}

namespace {
int qtFlags(unsigned flags)
{
    int qt = Qt::TextShowMnemonic;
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
    p.setFont(m_font);
    p.setClipRect(rect);
    const int qt = qtFlags(flags);
    const QRect bounds = p.boundingRect(rect, qt, shown);
    if (m_bkMode == OPAQUE)
        p.fillRect(bounds.intersected(rect), colorFromRef(m_bkColour));
    p.setPen(colorFromRef(m_textColour));
    p.drawText(rect, qt, shown);
    return bounds.height();
}

void GdiDc::textOut(int x, int y, const QString &text, int escapement, int cellHeight)
{
    if (!m_target || m_target->isNull() || text.isEmpty())
        return;
    QFont f = m_font;
    if (cellHeight > 0) {
        // A positive height asks for the whole character cell, not the em.
        f.setPixelSize(cellHeight);
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != cellHeight)
            f.setPixelSize(std::max(1, int(std::lround(double(cellHeight) * cellHeight / cell))));
    }
    QPainter p(m_target);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    const QFontMetrics fm(f);
    p.translate(x, y);
    p.rotate(-escapement / 10.0);
    if (m_bkMode == OPAQUE)
        p.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), colorFromRef(m_bkColour));
    p.setPen(colorFromRef(m_textColour));
    p.drawText(QPoint(0, fm.ascent()), text);
}

void GdiDc::bitBlt(int x, int y, int w, int h, const QImage &source)
{
    if (!m_target || m_target->isNull() || source.isNull() || w <= 0 || h <= 0)
        return;
    QPainter p(m_target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x, y), source, QRect(0, 0, w, h));
}

void GdiDc::drawIcon(int x, int y, const QImage &icon)
{
    if (!m_target || m_target->isNull() || icon.isNull())
        return;
    QPainter p(m_target);
    p.drawImage(QPoint(x, y), icon);
}
