#pragma once

#include "racetypes.h"
#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// The four list pages: competitors (from the race database), basketing,
// clocking and training (from the files of a release). The buttons of the
// window, the command line and the live publisher all make their pages
// here; the page layout is fixed byte for byte by these routines.

namespace zpv::pages {

enum class PageKind
{
    Competitors,
    Basketing,
    Clocking,
    Training
};
// "competitors", "basketing", "clocking", "training".
QString pageKindName(PageKind kind);
std::optional<PageKind> pageKindFromName(const QString &name);

// --- competitors -----------------------------------------------------------

inline constexpr auto CompetitorsQuery =
    "SELECT Klanten.Naam, Klanten.Land, Duiven.Ringcompleet, Klanten.voornaam"
    " FROM Duiven INNER JOIN Klanten ON Duiven.IDEigenaar = Klanten.IDklant"
    " ORDER BY Klanten.Land, klanten.naam, klanten.voornaam, Duiven.Ringcompleet";

// One row of the competitors query, values as the database gives them.
struct CompetitorRow
{
    QVariant Naam;
    QVariant Land;
    QVariant Ringcompleet;
    QVariant Voornaam;
};

ValueResult<QList<CompetitorRow>> readCompetitors(const QSqlDatabase &db);
// Opens the database file `databasePath` read-only, reads the rows, closes it.
ValueResult<QList<CompetitorRow>> readCompetitorsFromFile(const QString &databasePath);

// The database the internet manager reads: "zpv.mdb" in `programFolder`
// (any case) when it is there, so a copy installed in the root shares the
// monitor's data; else the root's ZPV.MDB.
QString skyloftDatabasePath(const QString &programFolder, const QString &root);

QString competitorsBody(const QList<CompetitorRow> &rows);

// --- release pages ---------------------------------------------------------

// What a release page shows: the heading fields of the release file and the
// entries of the pigeon file (element 0 empty, entries from 1 in file order).
struct ReleasePageInput
{
    QString PlaceName; // empty when there is no release file
    QString Datum;
    QString LosTijd;
    PigeonList entries{PigeonEntry{}};
    QString releasePath; // the files read (or looked for)
    QString pigeonPath;

    qsizetype count() const { return entries.size() - 1; }
};

// The release file and pigeon file that go with `chosenFile` (the file the
// open dialog gave): its extension replaced by "LOS", and by "bin" for the
// basketing list or "aan" for the clocking and training lists, in its
// folder, found without regard to case. A missing release file gives empty
// heading fields. A missing pigeon file is an error, or no entries when
// `missingPigeonFileIsEmpty` (a live race before its first arrival). A
// damaged pigeon file gives its whole records and a warning.
ValueResult<ReleasePageInput> readReleasePageInput(const QString &chosenFile, PageKind kind,
                                                   bool missingPigeonFileIsEmpty = false);

// Bubble sort of elements 1..n by the 50-character OwnerName, compared by
// character code; entries with equal names keep their order.
void sortByOwnerName(PigeonList &entries);

QString basketingBody(const ReleasePageInput &input); // sorts a copy of the entries
QString clockingBody(const ReleasePageInput &input);
QString trainingBody(const ReleasePageInput &input); // sorts a copy of the entries

// The whole page of a release kind for `input`, whatever its count.
QByteArray releasePage(PageKind kind, const ReleasePageInput &input, const QDate &made,
                       int refreshSeconds = 0);

// --- page procedures -----------------------------------------------------

struct PageRequest
{
    PageKind kind = PageKind::Competitors;
    QString input;        // release kinds: the file the open dialog gave
    QString databasePath; // competitors
    QDate made = QDate::currentDate();
};

struct BuiltPage
{
    QByteArray bytes;       // empty when there is nothing to write
    QString nothingToWrite; // why, when `bytes` is empty
};

// The page as the buttons and the command line make it, or no bytes when
// there is nothing to write (no competitors, a pigeon file whose count is
// below 1). Fails when an input cannot be read.
ValueResult<BuiltPage> buildPage(const PageRequest &request);

// Writes a page in one go: a temporary file renamed over `path`, so a
// failed write leaves no page and no part of one.
Result writePageFile(const QString &path, const QByteArray &bytes);

} // namespace zpv::pages
