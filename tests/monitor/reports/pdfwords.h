#pragma once

// The words of a PDF with their boxes, as pdftotext -bbox reads them back,
// in millimetres from the top-left of a page's printable area (the page's
// margin taken off), so a test can check a layout where it was meant to be.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pdf {

constexpr double PointsPerMm = 72.0 / 25.4;

struct Word
{
    int page = 0; // from 1
    double left = 0, top = 0, right = 0, bottom = 0;
    QString text;
};

struct Document
{
    QList<Word> words;
    int pages = 0;
    QString error;

    QList<Word> onPage(int page) const
    {
        QList<Word> out;
        for (const Word &w : words)
            if (w.page == page)
                out << w;
        return out;
    }
    // Words of `page` whose top is within 0.6 mm of `y`, left to right.
    QList<Word> line(int page, double y) const
    {
        QList<Word> out;
        for (const Word &w : words)
            if (w.page == page && qAbs(w.top - y) < 0.6)
                out << w;
        std::sort(out.begin(), out.end(),
                  [](const Word &a, const Word &b) { return a.left < b.left; });
        return out;
    }
    QString lineText(int page, double y) const
    {
        QStringList parts;
        for (const Word &w : line(page, y))
            parts << w.text;
        return parts.join(QLatin1Char(' '));
    }
    // The first word `text` on `page` (0: any page).
    const Word *find(const QString &text, int page = 0) const
    {
        for (const Word &w : words)
            if (w.text == text && (page == 0 || w.page == page))
                return &w;
        return nullptr;
    }
    // Tops of the lines of `page` below `fromY`, in order.
    QList<double> lineTops(int page, double fromY) const
    {
        QList<double> tops;
        for (const Word &w : words) {
            if (w.page != page || w.top < fromY - 0.6)
                continue;
            bool known = false;
            for (double t : tops)
                known = known || qAbs(t - w.top) < 0.6;
            if (!known)
                tops << w.top;
        }
        std::sort(tops.begin(), tops.end());
        return tops;
    }
};

inline QString unescape(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Reads `path`; `marginMm` is the page margin the list was printed within.
inline Document read(const QString &path, double marginMm = 10)
{
    Document doc;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        doc.error =
            QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return doc;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression token(QStringLiteral(
        R"re(<page [^>]*>|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = token.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++doc.pages;
            continue;
        }
        Word w;
        w.page = doc.pages;
        w.left = m.captured(1).toDouble() / PointsPerMm - marginMm;
        w.top = m.captured(2).toDouble() / PointsPerMm - marginMm;
        w.right = m.captured(3).toDouble() / PointsPerMm - marginMm;
        w.bottom = m.captured(4).toDouble() / PointsPerMm - marginMm;
        w.text = unescape(m.captured(5));
        doc.words << w;
    }
    return doc;
}

} // namespace pdf
