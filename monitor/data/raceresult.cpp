/*
 * Makes one race from a release's basket and arrival files and writes it to the database. Both
 * files are read whole and checked first, and a basket with a kept damaged copy is refused, so no
 * fault can leave half a race. Then, in one transaction, it inserts the Wedstrijd row and one
 * WedstrijdDetail row per arrival. A pigeon's place is its position in the arrival file.
 * prizeCount and raceCoefficient supply the points and coefficients. Every failure goes through
 * the fail lambda, which clears raceId and classified, so a caller never sees a key from a failed
 * run.
 */
#include "raceresult.h"

#include "datalog.h"
#include "racedatabase.h"
#include "racerecovery.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "transaction.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace zpv {

namespace {

QString sqlError(const QString &what, const QSqlError &error)
{
    return QStringLiteral("%1: %2").arg(what, error.text());
}

} // namespace

int prizeCount(int participants)
{
    if (participants <= 0)
        return 0;
    // A quarter rounded up: 10 participants give 10 / 4 = 2 plus 1 for the remainder, so 3 prize
    // places; 8 give exactly 2.
    return participants / 4 + (participants % 4 == 0 ? 0 : 1);
}

double raceCoefficient(int place, int participants)
{
    if (participants <= 0 || place <= 0)
        return 0;
    // In whole ten-thousandths, so halves round up exactly, with no binary
    // fraction in between.
    const qint64 scaled = qint64(place) * 1000000;
    // Adding participants before dividing by twice the participants rounds scaled / participants
    // to the nearest whole, halves up. Place 1 of 128 gives (2000000 + 128) / 256 = 7813, so
    // 0.7813 rather than 0.78125. Place 1 of 3 gives 333333, so 33.3333.
    const qint64 rounded = (2 * scaled + participants) / (2 * qint64(participants));
    return double(rounded) / 10000.0;
}

RaceResult makeRace(const QSqlDatabase &db, const QString &releaseFolder,
                    const ReleaseInfo &release, const QString &arrivalFileName,
                    const ProgressCallback &progress)
{
    static const QString insertRace = QStringLiteral(
        "INSERT INTO Wedstrijd (IDWedstrijd, IDLocation, deelnemers, training, LosTijd, Datum, "
        "IDKategorie, IDregio, IDFormule) VALUES (?, ?, ?, 0, ?, ?, 1, 1, 0)");
    static const QString insertDetail = QStringLiteral(
        "INSERT INTO WedstrijdDetail (IDWedstrijdDetail, IDWedstrijd, IDDuif, Plaats, ZPVPlaats, "
        "aankomst, Honderdsten, Coefficient, ZPVPunten, Reserve) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    RaceResult result;
    auto fail = [&result](const QString &message) {
        result.ok = false;
        result.error = message;
        result.raceId = 0;
        result.classified = 0;
        qCInfo(zpvData).noquote() << "Making the race failed:" << message;
        return result;
    };
    const QString nothing = QStringLiteral("No race was made.");
    const QString &folder = releaseFolder;
    // The basket file shares the arrival file's name with its last three characters replaced by
    // BIN. An empty result is taken to mean the release has no arrival file name.
    const QString basketFileName = replaceLastThree(arrivalFileName, QStringLiteral("BIN"));
    if (basketFileName.isEmpty())
        return fail(
            QStringLiteral("The release %1 %2 has no arrival file name, so no race was made.")
                .arg(release.PlaceName, release.Datum));

    // Both files are read whole first: a fault in either writes nothing.
    auto readFile = [&](const QString &name, const QString &kind) -> ValueResult<PigeonList> {
        // The lists keep an entry at index 0 that is not a pigeon. So counts are size() - 1 and
        // places run from 1.
        ListReadResult<PigeonList> read = readPigeonFile(folder, name);
        if (!read.existed)
            return Result::failure(
                QStringLiteral("The release %1 %2 has no %3 (%4), so no race was made.")
                    .arg(release.PlaceName, release.Datum, kind, name));
        if (!read.status)
            return Result::failure(read.status.error + QLatin1Char(' ') + nothing);
        // Damaged means fewer pigeons could be read than the file's stored count says. The message
        // reports both numbers.
        if (read.damaged)
            return Result::failure(
                QStringLiteral("%1 is damaged: it should hold %2 pigeons, %3 could be read. %4")
                    .arg(QDir::toNativeSeparators(resolvePath(folder, name)))
                    .arg(read.storedCount)
                    .arg(read.list.size() - 1)
                    .arg(nothing));
        return std::move(read.list);
    };
    // A basket found damaged once may have lost pigeons: its count is not
    // the number of participants until the pigeons are basketed again.
    if (const QStringList kept = keptCopies(folder, basketFileName); !kept.isEmpty())
        return fail(QStringLiteral("The basket file %1 of the release %2 %3 was found damaged (its "
                                   "damaged original is kept as %4), so its participant count "
                                   "cannot be trusted. Basket the pigeons again, or remove %4 "
                                   "once the basket file is right. %5")
                        .arg(basketFileName, release.PlaceName, release.Datum,
                             kept.join(QStringLiteral(", ")), nothing));
    // The basket is read before the arrivals, and both before the transaction begins. A failure
    // here returns without touching the database.
    const ValueResult<PigeonList> basket = readFile(basketFileName, QStringLiteral("basket file"));
    if (!basket)
        return fail(basket.error);
    const ValueResult<PigeonList> arrivals =
        readFile(arrivalFileName, QStringLiteral("arrival file"));
    if (!arrivals)
        return fail(arrivals.error);

    // Both counts leave out entry 0. The basket's count is stored as the number of participants.
    const int participants = int(basket.value.size()) - 1;
    const int m = int(arrivals.value.size()) - 1;
    // Arrivals with no participants would all get coefficient 0, so they are refused. Zero
    // participants with zero arrivals passes and makes a race with no detail rows.
    if (participants == 0 && m > 0)
        return fail(QStringLiteral("The basket file %1 lists no pigeons while %2 pigeons arrived, "
                                   "so no coefficient can be computed. %3")
                        .arg(basketFileName)
                        .arg(m)
                        .arg(nothing));
    result.participants = participants;
    result.prizeCount = prizeCount(participants);

    const QString what =
        QStringLiteral("The race could not be written to the database; nothing was stored");
    // The guard is begun only after both files passed their checks. It is committed only after the
    // last detail row.
    TransactionGuard transaction(db);
    if (!transaction.begin())
        return fail(sqlError(what, db.lastError()));

    // The race key is taken inside the transaction, before its row is inserted.
    const ValueResult<qint32> raceId = NextId(db, QStringLiteral("Wedstrijd"));
    if (!raceId)
        return fail(QStringLiteral("%1: %2").arg(what, raceId.error));
    QSqlQuery query(db);
    if (!query.prepare(insertRace))
        return fail(sqlError(what, query.lastError()));
    query.addBindValue(raceId.value);
    query.addBindValue(release.IDLocation);
    query.addBindValue(participants);
    query.addBindValue(release.LosTijd);
    query.addBindValue(release.Datum);
    if (!query.exec())
        return fail(sqlError(what, query.lastError()));
    // The detail statement is prepared once and reused for every arrival. Its ten values are bound
    // by position again before each exec.
    if (!query.prepare(insertDetail))
        return fail(sqlError(what, query.lastError()));

    // A first step of 0 of m is reported before any row is written, even when m is 0.
    if (progress)
        progress(ProgressStep{0, m, 0, false});
    PercentTracker percent(PercentTracker::Nearest);
    const auto twoDigits = [](int v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    for (int place = 1; place <= m; ++place) {
        if (progress)
            progress(percent.step(place, m));
        const PigeonEntry &e = arrivals.value.at(place);
        // Each key is the next one after the rows this transaction wrote.
        const ValueResult<qint32> detailId = NextId(db, QStringLiteral("WedstrijdDetail"));
        if (!detailId)
            return fail(QStringLiteral("%1: %2").arg(what, detailId.error));
        const double coefficient = raceCoefficient(place, participants);
        query.addBindValue(detailId.value);
        query.addBindValue(raceId.value);
        query.addBindValue(e.IDDuif);
        // The same place is written twice, to Plaats and to ZPVPlaats.
        query.addBindValue(place);
        query.addBindValue(place);
        // The arrival time is stored as "HH:MM:SS" with zero-padded fields, and the hundredths go
        // in their own column.
        query.addBindValue(twoDigits(e.Hour) + QLatin1Char(':') + twoDigits(e.Minute) +
                           QLatin1Char(':') + twoDigits(e.Second));
        query.addBindValue(int(e.Hundredths));
        query.addBindValue(coefficient);
        // Only places up to the prize count get points. With 10 participants the prize count is 3,
        // so place 4 gets 0.
        query.addBindValue(place > result.prizeCount ? 0.0 : coefficient);
        // Reserve pigeons are classified like the others, marked.
        query.addBindValue(e.IDStatus == 1 ? 0 : 1);
        if (!query.exec())
            return fail(sqlError(what, query.lastError()));
    }
    // The query is finished before the commit, so no statement of this transaction is still
    // active.
    query.finish();
    if (!transaction.commit())
        return fail(sqlError(what, db.lastError()));
    // The key and count are filled in only after a successful commit.
    result.raceId = raceId.value;
    result.classified = m;
    qCInfo(zpvData).noquote() << QStringLiteral("Race %1 made from %2 of %3 %4: %5 participants, "
                                                "%6 classified, %7 prize places")
                                     .arg(result.raceId)
                                     .arg(arrivalFileName, release.PlaceName, release.Datum)
                                     .arg(participants)
                                     .arg(m)
                                     .arg(result.prizeCount);
    return result;
}

} // namespace zpv
