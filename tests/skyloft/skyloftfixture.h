/*
 * Builds the byte-exact pieces that Skyloft page tests compare against. cp turns UTF-8 literals
 * into windows-1252 bytes, nb and blanks shape body text, and head, Tail and page assemble a whole
 * page around a body. pigeon, list and writeRace make a small release on disk through the same zpv
 * release-file routines the monitor uses, and readAll reads a result back for comparison.
 */
#pragma once

// Fixtures of the Skyloft tests: the frame of a page spelled out byte by
// byte, windows-1252 text from UTF-8 literals, and small releases written
// with the release-file routines the monitor uses.

#include "racetypes.h"
#include "releasefiles.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace fixture {

// UTF-8 source text as the windows-1252 bytes of a page.
inline QByteArray cp(const char *utf8)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(QString::fromUtf8(utf8));
}

// Body text with every blank as "&nbsp".
inline QByteArray nb(const QByteArray &text)
{
    // Each single blank becomes "&nbsp", with no semicolon: "a b" becomes "a&nbspb".
    QByteArray out = text;
    return out.replace(" ", "&nbsp");
}

inline QByteArray blanks(int n)
{
    // blanks(3) gives three plain spaces, unlike nb.
    return QByteArray(n, ' ');
}

inline QByteArray head(const QByteArray &date, const QByteArray &refreshLine = {})
{
    // The upper lines end in "\r\r\n" and the lower ones in "\r\n", and the page must match byte
    // for byte. refreshLine is inserted as it stands right after the head line, so it has to carry
    // its own line end.
    return "<html>\r\r\n"
           "<head>\r\r\n" +
           refreshLine +
           "<meta http-equiv='Content-Type'\r\r\n"
           "content='text/html; charset=iso-8859-1'>\r\r\n"
           "<meta name='GENERATOR' content='Microsoft FrontPage Express 2.0'>\r\r\n"
           "<title>Result</title>\r\r\n"
           "</head>\r\r\n"
           "<body bgcolor='#FFFFFF' topmargin='10' leftmargin='10'>\r\r\n"
           "<p><font color='#0000FF' size ='5' face='Arial'><strong><u>Vov-Ozud Erivav " +
           date +
           " </u><font color='#0000FF' size ='4'></strong></p>\r\n"
           "<p> Powered by Altrez <strong><font color='#0000FF'></p>\r\n"
           "<p> \r\n"
           " <strong><font color='#0000FF'></p>\r\n"
           "<p><font color='#000000' size ='3' face='Courier New'>\r\n";
}

// Closes the paragraph, body and html, again with "\r\r\n" line ends.
inline const QByteArray Tail = "</p>\r\r\n</body>\r\r\n</html>\r\r\n";

inline QByteArray page(const QByteArray &date, const QByteArray &body)
{
    return head(date) + body + Tail;
}

// Every text field is padded to its zpv width. A pigeon counts as arrived only when h is above 0,
// so h = 0 gives an entry that did not arrive, with a zero time. ListDate and ListTime are the
// same for every entry.
inline zpv::PigeonEntry pigeon(const QString &owner, const QString &ring, const QString &band,
                               int h = 0, int m = 0, int s = 0, int hundredths = 0)
{
    zpv::PigeonEntry p;
    p.OwnerName = zpv::padField(owner, zpv::OwnerNameWidth);
    p.Ringcompleet = zpv::padField(ring, zpv::RingcompleetWidth);
    p.ELCode = zpv::padField(band, zpv::ELCodeWidth);
    p.Arrived = h > 0;
    p.Hour = qint16(h);
    p.Minute = qint16(m);
    p.Second = qint16(s);
    p.Hundredths = qint16(hundredths);
    p.ListDate = zpv::padField(QStringLiteral("09/05/2026"), zpv::ListDateWidth);
    p.ListTime = zpv::padField(QStringLiteral("06:00:00"), zpv::ListTimeWidth);
    return p;
}

inline zpv::PigeonList list(const QList<zpv::PigeonEntry> &entries)
{
    // Starts with one default entry ahead of the given ones, so the entries sit from index 1:
    // list({a, b}) has three elements.
    zpv::PigeonList out{zpv::PigeonEntry{}};
    out += entries;
    return out;
}

// Writes <stem>.LOS, and the basket and arrival files when given, to `folder`.
inline bool writeRace(const QString &folder, const QString &stem, const QString &place,
                      const QString &datum, const zpv::PigeonList &basket,
                      const zpv::PigeonList &arrivals, const QString &losTijd = "07:30")
{
    // The release file, the basket file <stem>.BIN and the arrival file <stem>.AAN are written in
    // that order. && stops at the first failing write and returns false.
    QDir().mkpath(folder);
    zpv::ReleaseInfo release;
    release.Datum = datum;
    release.PlaceName = place;
    release.LosTijd = losTijd;
    release.IDLocation = 2;
    release.BasketFile = stem + QStringLiteral(".BIN");
    release.ArrivalFile = stem + QStringLiteral(".AAN");
    return zpv::WriteRelease(folder, release) &&
           zpv::SavePigeonList(folder, release.BasketFile, basket) &&
           zpv::SaveArrivalList(folder, release.ArrivalFile, arrivals);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file yields "<unreadable>" rather than empty bytes, so a comparison with an
    // expected page fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace fixture
