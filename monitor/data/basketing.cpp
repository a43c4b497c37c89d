/*
 * Reads and writes the basket in the club database. basketRelease() describes the fixed BASKET
 * release that a basket list belongs to. markBasket() sets the Inkorven flag on the pigeons of the
 * chosen option inside one transaction, then reads the flagged pigeons back as a list without
 * times. basketStatuses() lists the statuses to choose from.
 */
#include "basketing.h"

#include "clubqueries.h"
#include "general.h"
#include "transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zpv {

namespace {

QString sqlError(const QString &what, const QSqlError &error)
{
    return QStringLiteral("%1: %2").arg(what, error.text());
}

} // namespace

// The release's files, name, release time (06:00) and coordinates are fixed; only the date follows
// `now`.
ReleaseInfo basketRelease(const QDateTime &now)
{
    ReleaseInfo release;
    release.BasketFile = QStringLiteral("BASKET.BIN");
    release.ArrivalFile = QStringLiteral("BASKET.AAN");
    release.PlaceName = QStringLiteral("BASKET");
    release.Datum = formatListDate(now.date());
    release.IDLocation = 1;
    release.LosTijd = QStringLiteral("06:00");
    release.X = 0;
    release.Y = 0;
    release.SpareText = QString();
    return release;
}

ValueResult<BasketMarks> markBasket(const QSqlDatabase &db, BasketOption option, qint32 statusId,
                                    const QDateTime &now)
{
    // These statements run as they stand. Only the status statement gets its id appended, as a
    // number.
    static const QString clearMarks = QStringLiteral("UPDATE Duiven SET Inkorven = False");
    static const QString markAll = QStringLiteral("Update Duiven SET Inkorven =TRUE");
    static const QString markArrived =
        QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE Aangekomen= True");
    static const QString markStatus =
        QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE IDStatus =");
    static const QString selectMarked = QStringLiteral(
        "SELECT Klanten.Naam, Klanten.Voornaam, Duiven.IDDuif, Duiven.ELCode, Duiven.IDHok, "
        "Duiven.IDStatus, Kleur.Kleur, Duiven.LandCode, Duiven.ReserveDuif, "
        "Duiven.InzetWedstrijd, Duiven.Ringcompleet, Duiven.RingCode, Status.Actief FROM "
        "((Duiven INNER JOIN Status ON Duiven.IDStatus = Status.IDStatus) INNER JOIN Kleur ON "
        "Duiven.IDKleur = Kleur.IDkleur) INNER JOIN Klanten ON Duiven.IDEigenaar = "
        "Klanten.IDklant  WHERE Duiven.Inkorven =True");
    const QString what = QStringLiteral("The basket could not be made");

    QString marking;
    switch (option) {
    case BasketOption::AllPigeons:
        marking = markAll;
        break;
    case BasketOption::BasketedPigeons:
        marking = markArrived;
        break;
    case BasketOption::PigeonsWithStatus:
        marking = markStatus + QString::number(statusId);
        break;
    // NoOption clears the flags twice, so no pigeon is flagged and the list comes back empty.
    case BasketOption::NoOption:
        marking = clearMarks;
        break;
    }

    BasketMarks marks;
    TransactionGuard transaction(db);
    // Any return before commit() leaves the transaction uncommitted, so a failure part-way does
    // not keep the flags as committed.
    if (!transaction.begin())
        return Result::failure(sqlError(what, db.lastError()));
    QSqlQuery query(db);
    // The flags are always cleared first. Each option then flags only its own pigeons, so flags
    // from an earlier basket never carry over.
    if (!query.exec(clearMarks) || !query.exec(marking))
        return Result::failure(sqlError(what, query.lastError()));
    query.setForwardOnly(true);
    if (!query.exec(selectMarked))
        return Result::failure(sqlError(what, query.lastError()));
    const PigeonColumns columns(query.record());
    const QString listDate = padField(formatListDate(now.date()), ListDateWidth);
    const QString listTime = padField(formatListTime(now.time()), ListTimeWidth);
    while (query.next()) {
        // A flagged pigeon whose ELCode is empty or blank is left out of the list and counted, so
        // the caller can report it.
        if (Nz(query.value(columns.ELCode), {}).trimmed().isEmpty()) {
            ++marks.markedWithoutBand;
            continue;
        }
        PigeonEntry e = pigeonFromRow(query, columns, listDate, listTime);
        // -1 in each time field marks a pigeon that has not arrived yet.
        e.Hour = e.Minute = e.Second = e.Hundredths = -1;
        marks.list.append(e);
    }
    // next() also returns false when fetching fails, so the query's error is checked to tell a
    // failure from the end of the rows.
    if (query.lastError().isValid())
        return Result::failure(sqlError(what, query.lastError()));
    // Ends the select before commit(), so no open result set remains on the connection.
    query.finish();
    if (!transaction.commit())
        return Result::failure(sqlError(what, db.lastError()));
    return marks;
}

ValueResult<QList<BasketStatus>> basketStatuses(const QSqlDatabase &db)
{
    // IDSTATUS > 0 leaves out status 0 and any below it. The rest are ordered by their name.
    static const QString sql =
        QStringLiteral("SELECT  * FROM STATUS WHERE IDSTATUS >0 ORDER BY STatus");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return Result::failure(query.lastError().text());
    QList<BasketStatus> statuses;
    while (query.next()) {
        const QSqlRecord row = query.record();
        // Each status is read by column name, as its id and its name (Status).
        statuses.append(BasketStatus{row.value(QStringLiteral("IDStatus")).toInt(),
                                     Nz(row.value(QStringLiteral("Status")))});
    }
    if (query.lastError().isValid())
        return Result::failure(query.lastError().text());
    return statuses;
}

} // namespace zpv
