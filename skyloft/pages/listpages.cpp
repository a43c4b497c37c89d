/*
 * Builds the four list pages. Each page reads its rows either from the race database or from the
 * release and pigeon files next to a chosen file, lays them out in fixed-width columns through
 * PageBody, and wraps the body in PageFrame to get the page bytes. buildPage picks the source by
 * PageKind, passes read warnings on, and gives a nothingToWrite reason instead of bytes when the
 * input is empty; writePageFile then saves those bytes. Pigeon lists keep an empty element 0, so
 * every loop over entries starts at index 1. The basketing and training pages sort a copy by owner
 * name, while the clocking page keeps file order.
 */
#include "listpages.h"

#include "pagetext.h"
#include "racedatabase.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace zpv::pages {

namespace {

// Ends each row of the release pages; the competitors page ends its rows with a lowercase <br>
// instead.
constexpr QLatin1StringView RowEnd("<BR>");

// The title goes in as given, while place and date are escaped for HTML and joined by one blank;
// written through PageBody::write, that blank and those in the title become &nbsp.
QString headingLine(QLatin1StringView title, const ReleasePageInput &input)
{
    return title % escapeHtml(input.PlaceName) % QLatin1Char(' ') % escapeHtml(input.Datum) %
           QLatin1StringView("</p>");
}

// Paths in messages use the platform's separators, so backslashes on Windows.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Sorts a copy, so the const input handed to the page keeps its file order.
PigeonList sortedCopy(const PigeonList &entries)
{
    PigeonList sorted = entries;
    sortByOwnerName(sorted);
    return sorted;
}

} // namespace

// Lowercase names that pageKindFromName matches against; a value outside the four cases gives an
// empty string.
QString pageKindName(PageKind kind)
{
    switch (kind) {
    case PageKind::Competitors:
        return QStringLiteral("competitors");
    case PageKind::Basketing:
        return QStringLiteral("basketing");
    case PageKind::Clocking:
        return QStringLiteral("clocking");
    case PageKind::Training:
        return QStringLiteral("training");
    }
    return {};
}

// Matches without regard to case, so "Clocking" gives PageKind::Clocking; an unknown or empty name
// gives nullopt.
std::optional<PageKind> pageKindFromName(const QString &name)
{
    for (PageKind kind :
         {PageKind::Competitors, PageKind::Basketing, PageKind::Clocking, PageKind::Training})
        if (name.compare(pageKindName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

// --- competitors -----------------------------------------------------------

ValueResult<QList<CompetitorRow>> readCompetitors(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Rows are read once from first to last, so a forward-only query is enough.
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(CompetitorsQuery)))
        return Result::failure(
            QStringLiteral("Cannot read the competitors: %1").arg(query.lastError().text()));
    QList<CompetitorRow> rows;
    while (query.next())
        rows.append({query.value(0), query.value(1), query.value(2), query.value(3)});
    // next() also returns false on a read error, so the error is checked after the loop to tell it
    // from the end of the rows.
    if (query.lastError().isValid())
        return Result::failure(
            QStringLiteral("Cannot read the competitors: %1").arg(query.lastError().text()));
    return rows;
}

ValueResult<QList<CompetitorRow>> readCompetitorsFromFile(const QString &databasePath)
{
    // A name unique to this call keeps the open connection apart from any other connection,
    // including other calls of this function.
    const QString connection = QStringLiteral("skyloft-") + QUuid::createUuid().toString();
    ValueResult<QList<CompetitorRow>> result;
    {
        const ValueResult<QSqlDatabase> opened = OpenDatabaseFile(databasePath, connection, true);
        if (!opened)
            result = Result::failure(opened.error);
        else
            result = readCompetitors(opened.value);
        // Closed by name whether or not the open succeeded; passing false keeps database() from
        // opening it again.
        QSqlDatabase::database(connection, false).close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// With programFolder set and zpv.mdb there, that file wins; with an empty programFolder the root's
// database file is used directly.
QString skyloftDatabasePath(const QString &programFolder, const QString &root)
{
    if (!programFolder.isEmpty()) {
        const QString beside = resolvePath(programFolder, QStringLiteral("zpv.mdb"));
        if (QFileInfo(beside).isFile())
            return beside;
    }
    return resolvePath(root, QString::fromLatin1(DatabaseFileName));
}

QString competitorsBody(const QList<CompetitorRow> &rows)
{
    const QString blank(QLatin1Char(' '));
    // Fill blanks are appended to each field before dataColumn cuts it to its width.
    const QString nameFill(40, QLatin1Char(' '));
    const QString landFill(20, QLatin1Char(' '));
    const QString ringFill(25, QLatin1Char(' '));
    PageBody body;
    // Room for about 240 characters a row, as every blank grows into the five characters of &nbsp.
    body.reserve(rows.size() * 240);
    for (const CompetitorRow &row : rows) {
        // Surname, a blank, first name, cut to 30; a missing surname gives a blank of its own, so
        // such a cell starts with two blanks.
        body.write(dataColumn(
            ValueOrDefault(row.Naam, blank) % blank % ValueOrDefault(row.Voornaam) % nameFill, 30));
        body.write(QLatin1StringView("  "));
        body.write(dataColumn(ValueOrDefault(row.Land, blank) % landFill, 15));
        body.write(QLatin1StringView("  "));
        body.write(dataColumn(ValueOrDefault(row.Ringcompleet, blank) % ringFill, 25));
        body.write(QLatin1StringView("<br>"));
    }
    return body.text();
}

// --- release pages ---------------------------------------------------------

ValueResult<ReleasePageInput> readReleasePageInput(const QString &chosenFile, PageKind kind,
                                                   bool missingPigeonFileIsEmpty)
{
    // The competitors page comes from the database, so this kind is refused here.
    if (kind == PageKind::Competitors)
        return Result::failure(QStringLiteral("The competitors list reads no release file."));
    const QFileInfo chosen(chosenFile);
    const QString folder = chosen.absolutePath();
    // A chosen "R01.txt" gives "R01.LOS", plus "R01.bin" for basketing or "R01.aan" for the other
    // kinds.
    const QString releaseName = replaceExtension(chosen.fileName(), QStringLiteral("LOS"));
    const QString pigeonName =
        replaceExtension(chosen.fileName(), kind == PageKind::Basketing ? QStringLiteral("bin")
                                                                        : QStringLiteral("aan"));

    ValueResult<ReleasePageInput> result;
    ReleasePageInput &input = result.value;
    // Both paths are stored before reading, so messages and callers can name a file even when it
    // is missing.
    input.releasePath = resolvePath(folder, releaseName);
    input.pigeonPath = resolvePath(folder, pigeonName);

    // A read error of the release file fails the whole input, while a release file that does not
    // exist leaves the heading fields empty.
    const ReleaseReadResult release = ReadRelease(folder, releaseName);
    if (!release.status)
        return Result::failure(release.status.error);
    if (release.existed) {
        input.PlaceName = release.release.PlaceName;
        input.Datum = release.release.Datum;
        input.LosTijd = release.release.LosTijd;
    }

    ListReadResult<PigeonList> pigeons = readPigeonFile(folder, pigeonName);
    // Existence is checked before status, so with missingPigeonFileIsEmpty the result holds the
    // heading and only the empty element 0.
    if (!pigeons.existed) {
        if (!missingPigeonFileIsEmpty)
            return Result::failure(
                QStringLiteral("%1 was not found.").arg(nativePath(input.pigeonPath)));
        return result;
    }
    if (!pigeons.status)
        return Result::failure(pigeons.status.error);
    // The whole records are still listed; the warning sets the stored count against the records
    // read, not counting element 0.
    if (pigeons.damaged)
        result.warnings << QStringLiteral("%1 is damaged: it says %2 pigeons but holds %3 whole "
                                          "records; those are listed.")
                               .arg(nativePath(input.pigeonPath))
                               .arg(pigeons.storedCount)
                               .arg(pigeons.list.size() - 1);
    input.entries = std::move(pigeons.list);
    return result;
}

void sortByOwnerName(PigeonList &entries)
{
    // Each pass runs from the last entry down to the second and swaps an
    // entry with the one before it when its name sorts strictly before;
    // passes repeat until one swaps nothing. Kept as it is: the order of
    // equal names (file order) is part of the page.
    //
    // The passes compare each name's rank among the distinct names, which
    // orders exactly as the names do, and move positions rather than
    // entries; the entries follow once at the end.
    const qsizetype count = entries.size() - 1;
    // With fewer than two entries there is nothing to order.
    if (count < 2)
        return;
    // Sorted unique names give each name a rank: owners B, A, B give the distinct list A, B and
    // the ranks 1, 0, 1.
    QStringList distinct;
    distinct.reserve(count);
    for (qsizetype i = 1; i <= count; ++i)
        distinct.append(entries.at(i).OwnerName);
    std::sort(distinct.begin(), distinct.end()); // by character code
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    struct Item
    {
        qsizetype rank;
        qsizetype entry;
    };
    // Item 0 stays a placeholder, so item indices match entry indices from 1 on.
    std::vector<Item> items(size_t(count + 1), Item{0, 0});
    for (qsizetype i = 1; i <= count; ++i) {
        const QString &name = entries.at(i).OwnerName;
        items[size_t(i)] = {
            std::lower_bound(distinct.cbegin(), distinct.cend(), name) - distinct.cbegin(), i};
    }
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // The lowest compare is of items 2 and 1, so item 0 never moves. With ranks 1, 0, 1 the
        // first pass swaps at i = 2, giving 0, 1, 1, and the second pass swaps nothing.
        for (size_t i = size_t(count); i >= 2; --i) {
            if (items[i].rank < items[i - 1].rank) {
                std::swap(items[i], items[i - 1]);
                swapped = true;
            }
        }
    }
    PigeonList sorted;
    sorted.reserve(entries.size());
    // Element 0 is copied unchanged, then the entries are moved in the order the passes left.
    sorted.append(entries.at(0));
    for (size_t i = 1; i < items.size(); ++i)
        sorted.append(std::move(entries[items[i].entry]));
    entries = std::move(sorted);
}

// Rows of owner (30 wide) and ring (20 wide) with one blank between them, in owner-name order.
QString basketingBody(const ReleasePageInput &input)
{
    const PigeonList sorted = sortedCopy(input.entries);
    PageBody body;
    body.reserve(sorted.size() * 180 + 200);
    body.write(headingLine(QLatin1StringView("Basketting-list : "), input));
    const QString nameFill(40, QLatin1Char(' '));
    const QString ringFill(20, QLatin1Char(' '));
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const PigeonEntry &entry = sorted.at(i);
        body.write(dataColumn(entry.OwnerName % nameFill, 30));
        body.write(QLatin1StringView(" "));
        body.write(dataColumn(entry.Ringcompleet % ringFill, 20));
        body.write(RowEnd);
    }
    return body.text();
}

// Keeps file order, and the position in the file serves as the place number.
QString clockingBody(const ReleasePageInput &input)
{
    PageBody body;
    body.reserve(input.entries.size() * 250 + 200);
    body.write(headingLine(QLatin1StringView("Clocking-list : "), input));
    const QString nameFill(40, QLatin1Char(' '));
    const QString ringFill(20, QLatin1Char(' '));
    for (qsizetype i = 1; i < input.entries.size(); ++i) {
        const PigeonEntry &entry = input.entries.at(i);
        // The place right-aligned in four columns; a place of five digits
        // or more is written whole rather than losing its first digits.
        const QString place = QString::number(i);
        // Place 7 becomes three blanks and the digit, each blank later written as &nbsp.
        body.write(place.size() >= 4 ? place : QString(4 - place.size(), QLatin1Char(' ')) + place);
        body.write(QLatin1StringView("  "));
        body.write(arrivalTime(entry.Hour, entry.Minute, entry.Second, entry.Hundredths));
        body.write(QLatin1StringView(" "));
        body.write(dataColumn(entry.Ringcompleet % ringFill, 20));
        body.write(dataColumn(entry.OwnerName % nameFill, 30));
        body.write(RowEnd);
    }
    return body.text();
}

// Sorting by owner puts each fancier's arrivals together, so a name line opens each run of equal
// names.
QString trainingBody(const ReleasePageInput &input)
{
    const PigeonList sorted = sortedCopy(input.entries);
    PageBody body;
    body.reserve(sorted.size() * 200 + 200);
    body.write(headingLine(QLatin1StringView("Clocking-list : "), input));
    const QString nameFill(40, QLatin1Char(' '));
    const QString ringFill(20, QLatin1Char(' '));
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const PigeonEntry &entry = sorted.at(i);
        // A fancier's arrivals follow one group line, which keeps its blanks.
        if (i == 1 || entry.OwnerName != sorted.at(i - 1).OwnerName)
            body.writeLine(QString(dataColumn(entry.OwnerName % nameFill, 30) % RowEnd));
        // Five blanks, each written as &nbsp, indent the arrival under its group line.
        body.write(QLatin1StringView("     "));
        body.write(arrivalTime(entry.Hour, entry.Minute, entry.Second, entry.Hundredths));
        body.write(QLatin1StringView(" "));
        body.write(dataColumn(entry.Ringcompleet % ringFill, 20));
        body.write(RowEnd);
    }
    return body.text();
}

// The competitors kind gives an empty array here, since its page is made from the database in
// buildPage.
QByteArray releasePage(PageKind kind, const ReleasePageInput &input, const QDate &made,
                       int refreshSeconds)
{
    switch (kind) {
    case PageKind::Basketing:
        return PageFrame(made, basketingBody(input), refreshSeconds);
    case PageKind::Clocking:
        return PageFrame(made, clockingBody(input), refreshSeconds);
    case PageKind::Training:
        return PageFrame(made, trainingBody(input), refreshSeconds);
    case PageKind::Competitors:
        break;
    }
    return {};
}

// --- page procedures -----------------------------------------------------

ValueResult<BuiltPage> buildPage(const PageRequest &request)
{
    ValueResult<BuiltPage> page;
    // Competitors come from the database file, and no rows gives a reason instead of a page.
    if (request.kind == PageKind::Competitors) {
        const ValueResult<QList<CompetitorRow>> rows =
            readCompetitorsFromFile(request.databasePath);
        if (!rows)
            return Result(rows);
        if (rows.value.isEmpty())
            page.value.nothingToWrite =
                QStringLiteral("The database %1 holds no pigeons with a fancier.")
                    .arg(nativePath(request.databasePath));
        else
            page.value.bytes = PageFrame(request.made, competitorsBody(rows.value));
        return page;
    }

    // The default of missingPigeonFileIsEmpty applies here, so a missing pigeon file fails the
    // page.
    const ValueResult<ReleasePageInput> input = readReleasePageInput(request.input, request.kind);
    if (!input)
        return Result(input);
    // Warnings such as a damaged pigeon file travel with the page even when no bytes are made.
    page.warnings = input.warnings;
    // count() leaves out element 0, so a pigeon file without records gives the reason instead of a
    // page.
    if (input.value.count() < 1)
        page.value.nothingToWrite =
            QStringLiteral("%1 holds no pigeons.").arg(nativePath(input.value.pigeonPath));
    else
        page.value.bytes = releasePage(request.kind, input.value, request.made);
    return page;
}

Result writePageFile(const QString &path, const QByteArray &bytes)
{
    // Only the outcome and the error text of the save are passed on.
    const Result saved = saveFileAtomically(path, bytes);
    return saved ? Result::success() : Result::failure(saved.error);
}

} // namespace zpv::pages
