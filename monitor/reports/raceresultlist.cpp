/*
 * Prints the race result list with ListPage: one line for each classified pigeon, and each page
 * with the same heading and a footer. PrintRaceResultList() first works out the total page count
 * from linesPerPage(), because each footer shows "Page n of m". It then prints the lines and
 * starts a new page, heading and footer when the next line would no longer fit. printRaceResult()
 * opens the document on a device, prints the list and returns the document's first fault.
 */
#include "raceresultlist.h"

#include "listpage.h"
#include "releaselists.h"

namespace zpv {

namespace {

using namespace listlayout;

constexpr double FooterSize = 8;
constexpr double InfoY = 9;
// Columns of the result list, in millimetres from the left.
constexpr double PlaceX = 20; // right-aligned
// Code starts 2 mm to the right of the place number, which ends at PlaceX.
constexpr double CodeX = 22;
constexpr double RingX = 40;
constexpr double FancierX = 77;
constexpr double TimeX = 123;
constexpr double CoefficientX = 155; // right-aligned
constexpr double PointsX = 170;      // right-aligned

QString font()
{
    return QString::fromLatin1(Font);
}

// Text is printed plain in the list font, and stayOnLine is false, so no later output continues
// after it.
void text(ListPage &page, double x, double y, const QString &t, int alignment = 0,
          double size = BodySize)
{
    page.PrintAt(x, y, t, false, false, false, size, font(), alignment, false);
}

QString sealLine(const QString &label, const FileSeal &seal, const QString &releaseFile)
{
    // The cases are checked in order: no release file, no journal or arrival file found, no
    // fingerprint, which means the file could not be read and seal.error says why, and finally the
    // fingerprint.
    if (releaseFile.isEmpty())
        return label + QStringLiteral(": no release file of this race is left in the release "
                                      "folder");
    if (!seal.found)
        return QStringLiteral("%1 %2: not found").arg(label, seal.fileName);
    if (seal.sha256.isEmpty())
        return QStringLiteral("%1 %2: unreadable (%3)").arg(label, seal.fileName, seal.error);
    return QStringLiteral("%1 %2  SHA-256 %3").arg(label, seal.fileName, seal.sha256);
}

void heading(ListPage &page, const RaceResultSheet &sheet, const RaceResultSeals &seals)
{
    printPageTitle(page, sheet.releasePoint, QStringLiteral(" - Race result"), sheet.LosTijd,
                   sheet.Datum);
    text(page, Margin, InfoY, QStringLiteral("Race %1").arg(sheet.raceId));
    text(page, 35, InfoY, QStringLiteral("Participants: %1").arg(sheet.participants));
    text(page, 72, InfoY, QStringLiteral("Prize places: %1").arg(sheet.prizePlaces));
    text(page, 107, InfoY, QStringLiteral("Classified: %1").arg(sheet.lines.size()));
    text(page, page.W() - Margin, InfoY,
         QStringLiteral("Printed ") + seals.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
         ListPage::AlignRight);
    text(page, PlaceX, ColumnHeadingY, QStringLiteral("Pl"), ListPage::AlignRight);
    text(page, CodeX, ColumnHeadingY, QStringLiteral("EL Ring"));
    text(page, RingX, ColumnHeadingY, QStringLiteral("Band-number"));
    text(page, FancierX, ColumnHeadingY, QStringLiteral("Fancier"));
    text(page, TimeX, ColumnHeadingY, QStringLiteral("Time"));
    text(page, CoefficientX, ColumnHeadingY, QStringLiteral("Coef."), ListPage::AlignRight);
    text(page, PointsX, ColumnHeadingY, QStringLiteral("Points"), ListPage::AlignRight);
    text(page, page.W() - Margin, ColumnHeadingY, QStringLiteral("Res"), ListPage::AlignRight);
    // The rule runs across the printable width, leaving Margin at each side.
    page.line(Margin, RuleY, page.W() - Margin, RuleY);
}

void footer(ListPage &page, const RaceResultSeals &seals, int pageNumber, int pages)
{
    // The two seal lines fill the last two line steps of the printable height, and the page number
    // sits at the right edge of the first one.
    const double first = page.H() - 2 * LineStep;
    const double second = page.H() - LineStep;
    text(page, Margin, first,
         sealLine(QStringLiteral("Journal"), seals.journal, seals.releaseFileName), 0, FooterSize);
    text(page, Margin, second,
         sealLine(QStringLiteral("Arrivals"), seals.arrivals, seals.releaseFileName), 0,
         FooterSize);
    text(page, page.W() - Margin, first, QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pages),
         ListPage::AlignRight, FooterSize);
}

} // namespace

int linesPerPage(double h)
{
    int lines = 0;
    double y = FirstLineY;
    // At least one line is always counted. The loop takes the same steps as the page break in
    // PrintRaceResultList(), so both give the same number of lines per page, which the "Page n of
    // m" footer depends on.
    do {
        ++lines;
        y += LineStep;
    } while (!(y > h - BottomRoom));
    return lines;
}

void PrintRaceResultList(ListPage &page, const RaceResultSheet &sheet, const RaceResultSeals &seals)
{
    const int perPage = linesPerPage(page.H());
    // The page count is rounded up: 45 lines at 40 per page gives (45 + 39) / 40 = 2 pages; a
    // sheet with no lines still gives 1 page.
    const int pages = std::max<int>(1, int((sheet.lines.size() + perPage - 1) / perPage));
    int pageNumber = 1;
    double y = FirstLineY;
    heading(page, sheet, seals);
    footer(page, seals, pageNumber, pages);
    for (qsizetype i = 0; i < sheet.lines.size(); ++i) {
        const RaceResultLine &line = sheet.lines.at(i);
        text(page, PlaceX, y, QString::number(line.place), ListPage::AlignRight);
        text(page, CodeX, y, line.ELCode);
        text(page, RingX, y, line.Ringcompleet);
        QString fancier = line.fancier;
        // The fancier is cut to TimeX - 2 - FancierX = 44 mm, which leaves a 2 mm gap before the
        // time column.
        text(page, FancierX, y,
             page.FitToWidth(font(), BodySize, false, false, false, fancier, TimeX - 2 - FancierX));
        text(page, TimeX, y, line.arrival);
        text(page, CoefficientX, y, QString::number(line.coefficient, 'f', 4),
             ListPage::AlignRight);
        // A zero points value leaves the cell empty.
        if (line.points != 0)
            text(page, PointsX, y, QString::number(line.points, 'f', 4), ListPage::AlignRight);
        if (line.reserve)
            text(page, page.W() - Margin, y, QStringLiteral("R"), ListPage::AlignRight);
        y += LineStep;
        // No empty page after the last line.
        if (y > page.H() - BottomRoom && i + 1 < sheet.lines.size()) {
            page.newPage();
            heading(page, sheet, seals);
            footer(page, seals, ++pageNumber, pages);
            y = FirstLineY;
        }
    }
}

Result printRaceResult(const RaceResultSheet &sheet, const RaceResultSeals &seals,
                       QPagedPaintDevice &device)
{
    ListPage page(device);
    if (!page.ok())
        return page.finish();
    PrintRaceResultList(page, sheet, seals);
    return page.finish();
}

} // namespace zpv
