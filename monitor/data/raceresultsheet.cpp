/*
 * Reads a made race back for its printed sheet, and finds and seals the files it came from.
 * loadRaceResultSheet reuses one forward-only query in a fixed order: the newest race key when 0
 * is asked for, then the race row, its release point name, and the classified lines joined to
 * pigeons and fanciers. findRaceRelease scans the folder's .los releases for one with the sheet's
 * location, date and release time. sealFile gives a file's SHA-256 fingerprint.
 */
#include "raceresultsheet.h"

#include "general.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace zpv {

namespace {

// max() returns one row holding NULL when Wedstrijd is empty. That is why the caller checks
// isNull.
const QString NewestRaceSql = QStringLiteral("SELECT max(IDWedstrijd) FROM Wedstrijd");
const QString RaceSql = QStringLiteral("SELECT IDWedstrijd, IDLocation, deelnemers, LosTijd, Datum "
                                       "FROM Wedstrijd WHERE IDWedstrijd = ?");
const QString ReleasePointSql =
    QStringLiteral("SELECT Losplaats FROM Losplaats WHERE IDLosplaats = ?");
// A pigeon or fancier deleted since keeps its place on the list, without a name.
const QString LinesSql = QStringLiteral(
    "SELECT WedstrijdDetail.Plaats, WedstrijdDetail.aankomst, WedstrijdDetail.Honderdsten, "
    "WedstrijdDetail.Coefficient, WedstrijdDetail.ZPVPunten, WedstrijdDetail.Reserve, "
    "Duiven.ELCode, Duiven.Ringcompleet, Klanten.Naam, Klanten.Voornaam "
    "FROM (WedstrijdDetail LEFT JOIN Duiven ON WedstrijdDetail.IDDuif = Duiven.IDDuif) "
    "LEFT JOIN Klanten ON Duiven.IDEigenaar = Klanten.IDklant "
    "WHERE WedstrijdDetail.IDWedstrijd = ? "
    "ORDER BY WedstrijdDetail.Plaats, WedstrijdDetail.IDWedstrijdDetail");

Result queryFailed(const QString &what, const QSqlQuery &query)
{
    return Result::failure(QStringLiteral("%1: %2").arg(what, query.lastError().text()));
}

} // namespace

ValueResult<RaceResultSheet> loadRaceResultSheet(const QSqlDatabase &db, qint32 raceId)
{
    const QString what = QStringLiteral("The race result could not be read");
    QSqlQuery query(db);
    // Forward-only is enough, since every result is read once, in order.
    query.setForwardOnly(true);
    if (raceId == 0) {
        if (!query.exec(NewestRaceSql))
            return queryFailed(what, query);
        if (!query.next() || query.value(0).isNull())
            return Result::failure(QStringLiteral("No race has been made yet."));
        raceId = query.value(0).toInt();
    }

    RaceResultSheet sheet;
    if (!query.prepare(RaceSql))
        return queryFailed(what, query);
    query.addBindValue(raceId);
    if (!query.exec())
        return queryFailed(what, query);
    if (!query.next())
        return Result::failure(QStringLiteral("There is no race %1.").arg(raceId));
    sheet.raceId = raceId;
    sheet.IDLocation = query.value(1).toInt();
    sheet.participants = query.value(2).toInt();
    // The date and time are trimmed here, and findRaceRelease trims the release's values too.
    // Padding in either store therefore does not prevent a match.
    sheet.LosTijd = Nz(query.value(3), {}).trimmed();
    sheet.Datum = Nz(query.value(4), {}).trimmed();
    // Prize places are not stored. They are recomputed from the stored participant count by the
    // same rule used when the race was made.
    sheet.prizePlaces = prizeCount(sheet.participants);
    // Each step finishes the query before preparing the next statement on the same object.
    query.finish();

    if (!query.prepare(ReleasePointSql))
        return queryFailed(what, query);
    query.addBindValue(sheet.IDLocation);
    if (!query.exec())
        return queryFailed(what, query);
    // A release point missing from Losplaats gives an empty name rather than a failure.
    sheet.releasePoint = query.next() ? Nz(query.value(0), {}).trimmed() : QString();
    query.finish();

    if (!query.prepare(LinesSql))
        return queryFailed(what, query);
    query.addBindValue(raceId);
    if (!query.exec())
        return queryFailed(what, query);
    while (query.next()) {
        RaceResultLine line;
        line.place = query.value(0).toInt();
        // The stored time and the two-digit hundredths are joined: "12:03:07" with 5 becomes
        // "12:03:07.05".
        line.arrival = Nz(query.value(1), {}).trimmed() + QLatin1Char('.') +
                       QStringLiteral("%1").arg(query.value(2).toInt(), 2, 10, QLatin1Char('0'));
        line.coefficient = query.value(3).toDouble();
        line.points = query.value(4).toDouble();
        line.reserve = query.value(5).toBool();
        line.ELCode = Nz(query.value(6), {}).trimmed();
        line.Ringcompleet = Nz(query.value(7), {}).trimmed();
        // Surname and first name are joined and trimmed, so a missing part leaves no stray space.
        line.fancier =
            (Nz(query.value(8), {}) + QLatin1Char(' ') + Nz(query.value(9), {})).trimmed();
        sheet.lines.append(line);
    }
    // next() returning false can also mean a fetch failed. The error is checked after the loop, so
    // a cut-short list is not returned as complete.
    if (query.lastError().isValid())
        return queryFailed(what, query);
    return sheet;
}

std::optional<ReleaseInfo> findRaceRelease(const QString &releaseFolder,
                                           const RaceResultSheet &sheet)
{
    QDir dir(releaseFolder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.los")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    std::optional<ReleaseInfo> first;
    for (const QString &name : names) {
        // Only names ending in .los, in any letter case, are read.
        if (!name.endsWith(QStringLiteral(".los"), Qt::CaseInsensitive))
            continue;
        const ReleaseReadResult read = ReadRelease(releaseFolder, name);
        // A release file that is missing or could not be read is skipped, not reported.
        if (!read.status || !read.existed)
            continue;
        const ReleaseInfo &r = read.release;
        if (r.IDLocation != sheet.IDLocation || r.Datum.trimmed() != sheet.Datum ||
            r.LosTijd.trimmed() != sheet.LosTijd)
            continue;
        const ListReadResult<PigeonList> arrivals = readPigeonFile(releaseFolder, r.ArrivalFile);
        // A match whose undamaged arrival file holds exactly as many arrivals as the sheet has
        // lines is returned at once. Otherwise the first match in name order is kept as the
        // fallback.
        if (arrivals.existed && !arrivals.damaged && arrivals.list.size() - 1 == sheet.lines.size())
            return r;
        if (!first)
            first = r;
    }
    return first;
}

FileSeal sealFile(const QString &path)
{
    FileSeal seal;
    // The file name is filled in even when the file is missing, so the seal still says which file
    // it was.
    seal.fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return seal;
    seal.found = true;
    if (!file.open(QIODevice::ReadOnly)) {
        seal.error = file.errorString();
        return seal;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading the whole file into the hash can fail partway. The seal then carries the device's
    // error and no digest.
    if (!hash.addData(&file)) {
        seal.error = file.errorString();
        return seal;
    }
    // toHex gives lower-case hex digits.
    seal.sha256 = QString::fromLatin1(hash.result().toHex());
    return seal;
}

} // namespace zpv
