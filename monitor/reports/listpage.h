#pragma once

#include "result.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>

#include <optional>

class QPagedPaintDevice;

// One printed document: pages of a paged device (a QPdfWriter or a QPrinter)
// laid out in millimetres from the top-left corner of the printable area.
// Millimetres are turned into device units with the device's resolution;
// the painter is never scaled, so fonts keep their point sizes and the text
// stays text in a PDF.

namespace zpv {

class ListPage
{
public:
    enum Alignment
    {
        AlignLeft = 0,   // the text starts at X
        AlignRight = 1,  // the text ends at X
        AlignCentre = 2, // the text is centred on X
        // any other value: the text starts where the previous output ended
    };

    // Starts the document on `device` in portrait. Check ok() before printing.
    explicit ListPage(QPagedPaintDevice &device);
    ~ListPage();
    ListPage(const ListPage &) = delete;
    ListPage &operator=(const ListPage &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // Printable width and height in millimetres.
    double W() const { return m_width; }
    double H() const { return m_height; }

    // Places `text` at height `y` as `alignment` says, black unless
    // `colour` (a colour number 0x00BBGGRR) is given. With `stayOnLine` the
    // next output with an unknown alignment continues after this text;
    // otherwise it starts at the left edge.
    void PrintAt(double x, double y, const QString &text, bool underline, bool bold, bool italic,
                 double fontSize, const QString &fontName, int alignment, bool stayOnLine,
                 std::optional<quint32> colour = std::nullopt);
    // The longest left part of `text` whose printed width is at most
    // `maxWidth` mm; `text` is shortened as well. A width too small for
    // any character gives the empty text.
    QString FitToWidth(const QString &fontName, double fontSize, bool underline, bool bold,
                       bool italic, QString &text, double maxWidth);
    // Printed width of `text` in millimetres.
    double textWidth(const QString &text, const QString &fontName, double fontSize,
                     bool bold = false) const;
    // A black line between two points.
    void line(double x1, double y1, double x2, double y2);
    void newPage();
    int pageCount() const { return m_pages; }

    // Ends the document (a printer starts printing). The first fault of the
    // whole document, if any.
    Result finish();

private:
    const QFont &font(const QString &name, double size, bool underline, bool bold,
                      bool italic) const;
    double toX(double mm) const { return mm * m_dotsPerMmX; }
    double toY(double mm) const { return mm * m_dotsPerMmY; }

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_dotsPerMmX = 1;
    double m_dotsPerMmY = 1;
    double m_width = 0;
    double m_height = 0;
    double m_currentX = 0; // mm, where unaligned output continues
    int m_pages = 0;
    bool m_finished = false;
    QString m_error;
    mutable QHash<QString, QFont> m_fonts; // fonts made for this device, by their description
};

} // namespace zpv
