/*
 * Draws a paged document in millimetres on a paged device by scaling each coordinate with the
 * device's dots per millimetre, which the constructor measures once. The painter is started in the
 * constructor and ended in finish(); every drawing call returns without effect when the painter is
 * not active. Fonts are cached by their description, and the same cached font is used both to
 * measure text and to draw it. The first fault of the document is kept in m_error and returned by
 * finish().
 */
#include "listpage.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPen>

namespace zpv {

namespace {

constexpr double MmPerInch = 25.4;
// The rule under the column headings: thin, but visible on any printer.
constexpr double LineWidthMm = 0.2;

QColor colourOf(quint32 number)
{
    // The number holds red in its low byte, green in the next byte and blue in the byte after
    // that: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

} // namespace

ListPage::ListPage(QPagedPaintDevice &device) : m_device(device)
{
    // The columns are laid out for a portrait page.
    m_device.setPageOrientation(QPageLayout::Portrait);
    // When begin() fails, the error is recorded, the page count stays 0 and the scale stays at 1,
    // so ok() returns false and every drawing call does nothing.
    if (!m_painter.begin(&m_device)) {
        m_error = QStringLiteral("The printer or file could not be opened for printing.");
        return;
    }
    m_dotsPerMmX = m_device.logicalDpiX() / MmPerInch;
    m_dotsPerMmY = m_device.logicalDpiY() / MmPerInch;
    // The size in device units is divided by dots per millimetre. At 600 dpi that is 23.62
    // dots/mm, so a width of 4960 dots gives about 210 mm.
    m_width = m_device.width() / m_dotsPerMmX;
    m_height = m_device.height() / m_dotsPerMmY;
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_pages = 1;
}

ListPage::~ListPage()
{
    finish();
}

const QFont &ListPage::font(const QString &name, double size, bool underline, bool bold,
                            bool italic) const
{
    // The key joins the name, the size and one digit for each of underline, bold and italic, so
    // size 10 in bold only ends in "|10|010".
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(name)
                            .arg(size)
                            .arg(int(underline))
                            .arg(int(bold))
                            .arg(int(italic));
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QFont f(name);
        f.setPointSizeF(size);
        f.setUnderline(underline);
        f.setBold(bold);
        f.setItalic(italic);
        // Widths are measured in device units, the same as the pages print.
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        it = m_fonts.insert(key, f);
    }
    return *it;
}

double ListPage::textWidth(const QString &text, const QString &fontName, double fontSize,
                           bool bold) const
{
    // Only the bold flag is passed, so this width matches text printed without underline or
    // italic.
    return QFontMetricsF(font(fontName, fontSize, false, bold, false), &m_device)
               .horizontalAdvance(text) /
           m_dotsPerMmX;
}

void ListPage::PrintAt(double x, double y, const QString &text, bool underline, bool bold,
                       bool italic, double fontSize, const QString &fontName, int alignment,
                       bool stayOnLine, std::optional<quint32> colour)
{
    if (!m_painter.isActive())
        return;
    const QFont &f = font(fontName, fontSize, underline, bold, italic);
    m_painter.setFont(f);
    m_painter.setPen(colour ? colourOf(*colour) : QColor(Qt::black));
    // The font and pen are still set for an empty text, but m_currentX keeps its value.
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(f, &m_device);
    const double width = metrics.horizontalAdvance(text) / m_dotsPerMmX;
    // An unknown alignment keeps this start: the place where the previous text printed with
    // stayOnLine ended.
    double left = m_currentX;
    switch (alignment) {
    case AlignLeft:
        left = x;
        break;
    case AlignRight:
        left = x - width;
        break;
    case AlignCentre:
        left = x - width / 2;
        break;
    default:
        break;
    }
    // y is the top of the text line, as on a printer's print position.
    m_painter.drawText(QPointF(toX(left), toY(y) + metrics.ascent()), text);
    // Without stayOnLine, the next unaligned text starts at the left edge of the printable area.
    m_currentX = stayOnLine ? left + width : 0;
}

QString ListPage::FitToWidth(const QString &fontName, double fontSize, bool underline, bool bold,
                             bool italic, QString &text, double maxWidth)
{
    const QFontMetricsF metrics(font(fontName, fontSize, underline, bold, italic), &m_device);
    // The limit is converted into device units once, so each comparison in the loop below uses the
    // same metrics as printing.
    const double limit = maxWidth * m_dotsPerMmX;
    // Cut from the right, a character at a time; on a page too narrow for
    // any character the empty text is where it stops.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > limit)
        text.chop(1);
    return text;
}

void ListPage::line(double x1, double y1, double x2, double y2)
{
    if (!m_painter.isActive())
        return;
    QPen pen(Qt::black);
    // At 600 dpi, 0.2 mm gives a pen about 4.7 dots wide; flat caps keep the line from running
    // past either end point.
    pen.setWidthF(LineWidthMm * m_dotsPerMmY);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(QPointF(toX(x1), toY(y1)), QPointF(toX(x2), toY(y2)));
}

void ListPage::newPage()
{
    if (!m_painter.isActive())
        return;
    // A failed page is not counted, and it does not replace an earlier error.
    if (!m_device.newPage()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("A new page could not be started.");
        return;
    }
    ++m_pages;
    m_currentX = 0;
}

Result ListPage::finish()
{
    // The destructor calls this as well, so the document is ended exactly once even when the
    // caller never calls finish().
    if (!m_finished) {
        m_finished = true;
        if (m_painter.isActive() && !m_painter.end() && m_error.isEmpty())
            m_error = QStringLiteral("The document could not be completed.");
    }
    return m_error.isEmpty() ? Result::success() : Result::failure(m_error);
}

} // namespace zpv
