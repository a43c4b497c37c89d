/*
 * Sets the text rules of the list pages. Database values become trimmed text, fields are cut or
 * padded to a column width counted in visible characters, and anything that HTML or windows-1252
 * cannot carry becomes an entity. PageBody collects the body, turning blanks into &nbsp in write
 * but not in writeLine. PageFrame wraps the body in the fixed head and tail and returns the whole
 * page as windows-1252 bytes. dataColumn fits the width before escaping, so an entity is never
 * cut.
 */
#include "pagetext.h"

#include "racetypes.h"
#include "text8bit.h"

#include <QStringBuilder>

namespace zpv::pages {

namespace {

// Line end of the body group lines and of the frame lines after the head.
constexpr QLatin1StringView LineEnd("\r\n");
// Lines of the head carry a CR of their own before the line end.
constexpr QLatin1StringView HeadLineEnd("\r\r\n");

// Characters that windows-1252 holds in 0x80..0x9F.
constexpr char16_t Upper1252[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                  0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                  0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

// A code in 0x80..0x9F fits only when Upper1252 lists it, because windows-1252 places other
// characters there; é at 0xE9 fits directly.
bool fitsIn1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    for (char16_t u : Upper1252)
        if (c == u)
            return true;
    return false;
}

} // namespace

QString ValueOrDefault(const QVariant &value, const QString &defaultValue)
{
    // A null or invalid value falls back at once, without being converted to text.
    if (!value.isValid() || value.isNull())
        return defaultValue;
    const QString text = value.toString();
    // Only blanks are trimmed, as the stored texts are padded with blanks.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // A field of blanks only, such as a padded empty name, gives defaultValue.
    if (begin == end)
        return defaultValue;
    return text.mid(begin, end - begin);
}

QString fitToWidth(const QString &text, int width)
{
    // A width of zero or less gives an empty string, not a padded one.
    if (width <= 0)
        return {};
    qsizetype cut = 0;
    int characters = 0;
    // With width 3 over "a", an emoji pair, "b", "c": a, the pair and b are counted, so cut is 4
    // UTF-16 units and nothing is padded.
    while (cut < text.size() && characters < width) {
        cut += (text.at(cut).isHighSurrogate() && cut + 1 < text.size() &&
                text.at(cut + 1).isLowSurrogate())
                   ? 2
                   : 1;
        ++characters;
    }
    QString out = text.left(cut);
    if (characters < width)
        out.append(QString(width - characters, QLatin1Char(' ')));
    return out;
}

QString escapeHtml(QStringView text)
{
    // The escaped text is at least as long as the source, and entities and references lengthen it
    // further.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            out += QLatin1StringView("&amp;");
            // The four marks are done here and skip the windows-1252 check below.
            continue;
        case '<':
            out += QLatin1StringView("&lt;");
            continue;
        case '>':
            out += QLatin1StringView("&gt;");
            continue;
        case '"':
            out += QLatin1StringView("&quot;");
            continue;
        default:
            break;
        }
        char32_t code = c.unicode();
        // A whole pair is read as one code and both halves are consumed.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            code = 0xFFFD; // half a pair: nothing a page can show
        }
        // A code above 0xFFFF never fits, so only single units are copied; others become decimal
        // references, e.g. 0x2713 gives &#10003;.
        if (fitsIn1252(code))
            out += c;
        else
            out += QLatin1StringView("&#") % QString::number(quint32(code)) % QLatin1Char(';');
    }
    return out;
}

QString dataColumn(const QString &text, int width)
{
    return escapeHtml(fitToWidth(text, width));
}

QString twoDigits(int n)
{
    // Widening to qint64 before qAbs keeps the most negative int from overflowing; -1 gives "01"
    // and then "-01".
    const QString digits = QStringLiteral("%1").arg(qAbs(qint64(n)), 2, 10, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString arrivalTime(int hour, int minute, int second, int hundredths)
{
    // Each field gets at least two digits, and values above 99 are written whole.
    return twoDigits(hour) % QLatin1Char(':') % twoDigits(minute) % QLatin1Char(':') %
           twoDigits(second) % QLatin1Char(',') % twoDigits(hundredths);
}

QString replaceExtension(const QString &fileName, const QString &extension)
{
    // The extension belongs to the last name of the path only.
    const qsizetype nameStart =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    if (dot > nameStart)
        return fileName.left(dot + 1) + extension;
    return fileName + QLatin1Char('.') + extension;
}

void PageBody::write(QStringView text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            m_text += QLatin1StringView("&nbsp");
        else
            m_text += c;
    }
}

// Same rule for Latin-1 text such as the fixed separators and row ends.
void PageBody::write(QLatin1StringView text)
{
    for (char c : text) {
        if (c == ' ')
            m_text += QLatin1StringView("&nbsp");
        else
            m_text += QLatin1Char(c);
    }
}

void PageBody::writeLine(QStringView text)
{
    // Appended with no &nbsp conversion, so its blanks stay literal.
    m_text += text;
    m_text += LineEnd;
}

QByteArray PageFrame(const QDate &made, const QString &body, int refreshSeconds)
{
    QString page;
    page.reserve(body.size() + 700);
    // Head lines end in CR CR LF, while the date and banner lines end in plain CR LF.
    const auto head = [&page](QLatin1StringView line) { page += line % HeadLineEnd; };
    const auto line = [&page](const QString &text) { page += text % LineEnd; };

    head(QLatin1StringView("<html>"));
    head(QLatin1StringView("<head>"));
    // The refresh tag appears only for a positive count of seconds.
    if (refreshSeconds > 0)
        page += QStringLiteral("<meta http-equiv='refresh' content='%1'>").arg(refreshSeconds) %
                HeadLineEnd;
    head(QLatin1StringView("<meta http-equiv='Content-Type'"));
    head(QLatin1StringView("content='text/html; charset=iso-8859-1'>"));
    head(QLatin1StringView("<meta name='GENERATOR' content='Microsoft FrontPage Express 2.0'>"));
    head(QLatin1StringView("<title>Result</title>"));
    head(QLatin1StringView("</head>"));
    head(QLatin1StringView("<body bgcolor='#FFFFFF' topmargin='10' leftmargin='10'>"));
    line(QLatin1StringView("<p><font color='#0000FF' size ='5' face='Arial'><strong><u>Vov-Ozud "
                           "Erivav ") %
         formatListDate(made) %
         QLatin1StringView(" </u><font color='#0000FF' size ='4'></strong></p>"));
    line(QStringLiteral("<p> Powered by Altrez <strong><font color='#0000FF'></p>"));
    line(QStringLiteral("<p> "));
    line(QStringLiteral(" <strong><font color='#0000FF'></p>"));
    line(QStringLiteral("<p><font color='#000000' size ='3' face='Courier New'>"));
    // The body goes in as PageBody built it, with no line end added after it.
    page += body;
    head(QLatin1StringView("</p>"));
    head(QLatin1StringView("</body>"));
    head(QLatin1StringView("</html>"));
    // Column data has been through escapeHtml, so it holds only characters windows-1252 can
    // encode.
    return encode1252(page);
}

} // namespace zpv::pages
