/*
 * Prints one of a release's three lists onto a paged device. printReleaseList wraps the device in
 * a ListPage and fills an arrival grid or a pigeon grid from the race state. It then hands that
 * grid to PrintClockingList or PrintPigeonList. Both print the page title and column headings,
 * then one body line per grid row, skipping row 0. Each line moves y down by LineStep, and a new
 * page with the same headings starts once y passes the bottom room. Every path ends in
 * page.finish(), which gives the result.
 */
#include "releaselists.h"

#include "gridmodels.h"
#include "listpage.h"
#include "racestate.h"
#include "releasefiles.h"

namespace zpv {

namespace {

using namespace listlayout;

QString font()
{
    return QString::fromLatin1(Font);
}

// One line of body text.
void body(ListPage &page, double x, double y, const QString &text,
          int alignment = ListPage::AlignLeft)
{
    page.PrintAt(x, y, text, false, false, false, BodySize, font(), alignment, false);
}

// A grid cell formatted "0": a whole number as digits, other text as it is.
QString wholeNumber(const QString &text)
{
    bool ok = false;
    // Trimmed first, so " 12 " still parses. For example "3.0" prints "3", "2.5" rounds to "3",
    // and text that is no number, such as "DNF", prints unchanged.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QString::number(qRound64(value)) : text;
}

void ruleUnderHeadings(ListPage &page)
{
    // The rule runs from margin to margin at RuleY 19, between the column headings at 15 and the
    // first body line at 20.
    page.line(Margin, RuleY, page.W() - Margin, RuleY);
}

void clockingHeading(ListPage &page, const ReleaseInfo &release)
{
    printPageTitle(page, release.PlaceName, QStringLiteral(" - Clockinglist"), release.LosTijd,
                   release.Datum);
    // Right-aligned at x 20, so place numbers line up on their last digit and end where "EL Ring"
    // starts at 22.
    body(page, 20, ColumnHeadingY, QStringLiteral("Pl"), ListPage::AlignRight);
    body(page, 22, ColumnHeadingY, QStringLiteral("EL Ring"));
    body(page, 40, ColumnHeadingY, QStringLiteral("Band-number"));
    body(page, 77, ColumnHeadingY, QStringLiteral("Date"));
    body(page, 95, ColumnHeadingY, QStringLiteral("Time"));
    body(page, 110, ColumnHeadingY, QStringLiteral("Fancier"));
    ruleUnderHeadings(page);
}

void pigeonHeading(ListPage &page, bool missing, const ReleaseInfo &release)
{
    printPageTitle(page, release.PlaceName,
                   missing ? QStringLiteral(" - Missing Pigeons list")
                           : QStringLiteral(" - Basketting list"),
                   release.LosTijd, release.Datum);
    body(page, 22, ColumnHeadingY, QStringLiteral("EL Ring"));
    body(page, 50, ColumnHeadingY, QStringLiteral("Ring Nr Taube"));
    body(page, 80, ColumnHeadingY, QStringLiteral("Z\u00FCchter"));
    ruleUnderHeadings(page);
}

// The fixed fields carry blank padding; the list prints the name without it.
QString withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace

void printPageTitle(ListPage &page, const QString &placeName, const QString &title,
                    const QString &losTijd, const QString &datum)
{
    page.PrintAt(Margin, HeadingY, placeName + title, false, true, false, HeadingSize, font(),
                 ListPage::AlignLeft, false);
    // The release time and date are right-aligned against the right margin, with ten blanks
    // between them.
    page.PrintAt(page.W() - Margin, HeadingY, losTijd + QString(10, QLatin1Char(' ')) + datum,
                 false, true, false, HeadingSize, font(), ListPage::AlignRight, false);
}

void PrintClockingList(ListPage &page, const GridModel &arrivalGrid, const ReleaseInfo &release)
{
    double y = FirstLineY;
    // The row count includes row 0, which the loop never prints. With n = 4, rows 3, 2 and 1 print
    // in that order.
    const int n = arrivalGrid.gridRows();
    clockingHeading(page, release);
    // From the bottom row up: the first arrival first.
    for (int r = n - 1; r >= 1; --r) {
        body(page, 20, y, wholeNumber(arrivalGrid.cellText(r, 1)), ListPage::AlignRight);
        body(page, 22, y, arrivalGrid.cellText(r, 2));
        body(page, 40, y, arrivalGrid.cellText(r, 3));
        body(page, 77, y, arrivalGrid.cellText(r, 4));
        body(page, 95, y, arrivalGrid.cellText(r, 5));
        // Column 6 is not printed. The fancier is cut to the width left between x 110 and 10 mm
        // short of the right edge (W - 120).
        QString fancier = arrivalGrid.cellText(r, 7);
        body(page, 110, y,
             page.FitToWidth(font(), BodySize, false, false, false, fancier, page.W() - 120));
        y += LineStep;
        // For example, with H = 297 the limit is 287. Lines print at y = 20 + 3.5k, and the check
        // first fails after k = 76, so 77 lines fit on such a page.
        if (y > page.H() - BottomRoom) {
            page.newPage();
            clockingHeading(page, release);
            y = FirstLineY;
        }
    }
}

void PrintPigeonList(ListPage &page, bool Missing, const GridModel &pigeonGrid,
                     const PigeonList &pigeons, const ReleaseInfo &release)
{
    double y = FirstLineY;
    pigeonHeading(page, Missing, release);
    for (int r = 1; r < pigeonGrid.gridRows(); ++r) {
        // The missing list leaves out every row whose column 4 holds any text. The basketing list
        // prints all rows.
        if (Missing && !pigeonGrid.cellText(r, 4).isEmpty())
            continue;
        const QString code = pigeonGrid.cellText(r, 1);
        // The number printed is the grid row itself, not a running count, so the missing list
        // shows gaps where rows were skipped.
        body(page, 20, y, QString::number(r), ListPage::AlignRight);
        body(page, 22, y, code);
        body(page, 50, y, pigeonGrid.cellText(r, 2));
        // The owner prints only for a positive index; any other result leaves the fancier column
        // blank on that line.
        const int found = FindPigeon(pigeons, code);
        if (found > 0)
            body(page, 80, y, withoutTrailingBlanks(pigeons.at(found).OwnerName));
        y += LineStep;
        if (y > page.H() - BottomRoom) {
            page.newPage();
            pigeonHeading(page, Missing, release);
            y = FirstLineY;
        }
    }
}

Result printReleaseList(ReleaseListKind kind, const RaceState &state, QPagedPaintDevice &device)
{
    ListPage page(device);
    // When the page cannot be used, nothing is printed and finish() reports why.
    if (!page.ok())
        return page.finish();
    if (kind == ReleaseListKind::Clocking) {
        const ArrivalGridModel arrivals(state);
        PrintClockingList(page, arrivals, state.CurrentRelease());
    } else {
        // Every pigeon, whatever the screen's filter shows.
        PigeonGridModel pigeons(state);
        pigeons.setGridFilter(PigeonGridModel::AllPigeons);
        PrintPigeonList(page, kind == ReleaseListKind::Missing, pigeons, state.PigeonList(),
                        state.CurrentRelease());
    }
    return page.finish();
}

} // namespace zpv
