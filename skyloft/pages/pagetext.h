#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>

// The text rules of the list pages: database values to text, columns cut
// and padded to their width, data made safe for HTML, the body with every
// blank written as "&nbsp", and the fixed frame around it.

namespace zpv::pages {

// A database field as text: null, empty or blank gives `defaultValue`;
// any other value its text with leading and trailing blanks trimmed.
QString ValueOrDefault(const QVariant &value, const QString &defaultValue = {});

// The first `width` characters of `text`, padded with blanks to `width`.
// Characters are counted as a reader sees them (a pair of UTF-16 halves is
// one character and is never split).
QString fitToWidth(const QString &text, int width);

// `text` with &, <, > and " as entities, and every character windows-1252
// cannot hold as a numeric reference, so data can neither inject markup
// nor turn into junk bytes. Blanks are left alone.
QString escapeHtml(QStringView text);

// A column of data: cut and padded to `width` visible characters, then
// escaped (an entity is never cut).
QString dataColumn(const QString &text, int width);

// `n` with at least two digits ("7" -> "07", "-1" -> "-01").
QString twoDigits(int n);

// The arrival time of a list row: "09:05:03,04".
QString arrivalTime(int hour, int minute, int second, int hundredths);

// `fileName` with its extension (what follows the last dot of the name,
// whatever its length) replaced by `extension`, or with ".extension" added
// when it has none: "p.html" -> "p.htm", "results" -> "results.htm".
QString replaceExtension(const QString &fileName, const QString &extension);

// The body of a page, written as the page shows it.
class PageBody
{
public:
    // Writes `text` with every blank as "&nbsp" (no semicolon).
    void write(QStringView text);
    void write(QLatin1StringView text);
    // Writes `text` as it stands, blanks and all, followed by CR LF.
    void writeLine(QStringView text);
    void reserve(qsizetype characters) { m_text.reserve(characters); }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The whole page: the frame lines, the date line of `made` ("DD/MM/YYYY"),
// `body` and the tail, as windows-1252 bytes. `refreshSeconds` > 0 adds a
// refresh tag to the head (for the published copy of a live page only).
QByteArray PageFrame(const QDate &made, const QString &body, int refreshSeconds = 0);

} // namespace zpv::pages
