/*
 * Reads the club database for the race state and the windows, and writes the arrived flags back to
 * Duiven.Aangekomen. Active pigeons become PigeonEntry rows, and lofts and release points become
 * plain rows. Each routine runs its own constant SQL on the connection it is given. A driver error
 * becomes a Result failure, mostly led by a sentence that names the failed action. Pigeon rows are
 * decoded through PigeonColumns: its indexes are looked up once per query and then handed to
 * pigeonFromRow for every row.
 */
#include "clubqueries.h"

#include "general.h"
#include "transaction.h"

#include <QSet>
#include <QSqlError>
#include <QVariant>

namespace zpv {

namespace {

// Surname, a space, then first name, trimmed. The trim removes the joining space when either part
// comes back empty, so a missing first name leaves only the surname.
QString ownerName(const QVariant &naam, const QVariant &voornaam)
{
    return (Nz(naam, {}) + QLatin1Char(' ') + Nz(voornaam, {})).trimmed();
}

// Gives "what: driver message", so the caller sees both the action and the database's reason.
QString sqlError(const QString &what, const QSqlError &error)
{
    return QStringLiteral("%1: %2").arg(what, error.text());
}

} // namespace

// Each column is looked up by name once. indexOf gives -1 for a column the query lacks, and
// QSqlQuery::value(-1) then yields an invalid QVariant rather than another column's value.
PigeonColumns::PigeonColumns(const QSqlRecord &rec)
    : ELCode(rec.indexOf(QStringLiteral("ELCode"))),
      IDStatus(rec.indexOf(QStringLiteral("IDStatus"))),
      Ringcompleet(rec.indexOf(QStringLiteral("Ringcompleet"))),
      IDDuif(rec.indexOf(QStringLiteral("IDDuif"))), IDHok(rec.indexOf(QStringLiteral("IDHok"))),
      Naam(rec.indexOf(QStringLiteral("Naam"))), Voornaam(rec.indexOf(QStringLiteral("Voornaam")))
{
}

PigeonEntry pigeonFromRow(const QSqlQuery &query, const PigeonColumns &c, const QString &listDate,
                          const QString &listTime)
{
    // Text fields are padded to their fixed widths here. The four time fields are left for the
    // caller to set.
    PigeonEntry e;
    e.Arrived = false;
    e.IDDuif = query.value(c.IDDuif).toInt();
    e.IDHok = query.value(c.IDHok).toInt();
    e.IDStatus = query.value(c.IDStatus).toInt();
    e.ELCode = padField(Nz(query.value(c.ELCode), {}), ELCodeWidth);
    e.Ringcompleet = padField(Nz(query.value(c.Ringcompleet), {}), RingcompleetWidth);
    e.OwnerName = padField(ownerName(query.value(c.Naam), query.value(c.Voornaam)), OwnerNameWidth);
    e.AntennaNo = -1;
    e.UnitNo = -1;
    e.ListDate = listDate;
    e.ListTime = listTime;
    return e;
}

ValueResult<PigeonList> queryActivePigeons(const QSqlDatabase &db, PigeonList list,
                                           const QDateTime &made)
{
    // Inner joins keep only pigeons that have a loft, a status and an owner row. The WHERE keeps
    // only statuses with Actief true.
    static const QString sql = QStringLiteral(
        "SELECT Duiven.ELCode, Duiven.IDstatus,Duiven.Ringcompleet, Duiven.IDDuif, Hok.IDHok, "
        "Hok.HokNummer, Status.Actief, Klanten.Naam, Klanten.Voornaam FROM Klanten INNER JOIN "
        "((Hok INNER JOIN Duiven ON Hok.IDHok = Duiven.IDHok) INNER JOIN Status ON "
        "Duiven.IDStatus = Status.IDStatus) ON Klanten.IDklant = Duiven.IDEigenaar WHERE "
        "(((Status.Actief) = True))");
    const QString what = QStringLiteral("The active pigeons could not be read");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return Result::failure(sqlError(what, query.lastError()));
    const PigeonColumns columns(query.record());

    // Element 0 is a placeholder and never a pigeon. An empty list gets one, so the scan below and
    // the callers can start at index 1.
    if (list.isEmpty())
        list.append(PigeonEntry{});
    // Holds the IDs already in the list from index 1 on. A pigeon the joins return twice is
    // appended once, and the first row wins.
    QSet<qint32> present;
    for (int i = 1; i < list.size(); ++i)
        present.insert(list[i].IDDuif);

    // Every pigeon appended by one call shares the same list date and time, both taken from
    // `made`.
    const QString listDate = padField(formatListDate(made.date()), ListDateWidth);
    const QString listTime = padField(formatListTime(made.time()), ListTimeWidth);
    while (query.next()) {
        const qint32 id = query.value(columns.IDDuif).toInt();
        if (present.contains(id))
            continue;
        present.insert(id);
        PigeonEntry e = pigeonFromRow(query, columns, listDate, listTime);
        // A pigeon not yet clocked carries 00:00:00.00.
        e.Hour = e.Minute = e.Second = e.Hundredths = 0;
        list.append(e);
    }
    // next() returns false both at the end and on a fetch error. lastError tells the two apart, so
    // a broken read fails instead of returning a short list.
    if (query.lastError().isValid())
        return Result::failure(sqlError(what, query.lastError()));
    return list;
}

Result writeArrivedStatus(const QSqlDatabase &db, const PigeonList &pigeons,
                          const ProgressCallback &progress)
{
    static const QString clearAll = QStringLiteral("UPDATE Duiven SET Aangekomen = false");
    static const QString markOne =
        QStringLiteral("UPDATE Duiven SET Aangekomen = True WHERE IDDuif = ?");
    const QString what = QStringLiteral("The arrivals could not be written to the database");

    // The clear-all and the per-pigeon updates run in one transaction. Each early return below
    // leaves it uncommitted.
    TransactionGuard transaction(db);
    if (!transaction.begin())
        return Result::failure(sqlError(what, db.lastError()));
    QSqlQuery query(db);
    // Every pigeon is cleared first, so a pigeon that is no longer Arrived in `pigeons` loses its
    // flag.
    if (!query.exec(clearAll))
        return Result::failure(sqlError(what, query.lastError()));
    if (!query.prepare(markOne))
        return Result::failure(sqlError(what, query.lastError()));

    // n is the last index, and progress counts over every entry including element 0. For example,
    // 101 entries give n = 100.
    const int n = int(pigeons.size()) - 1;
    PercentTracker percent;
    for (int i = 0; i <= n; ++i) {
        if (progress)
            progress(percent.step(i, n));
        const PigeonEntry &e = pigeons[i];
        if (!e.Arrived)
            continue;
        query.bindValue(0, e.IDDuif);
        if (!query.exec())
            return Result::failure(sqlError(what, query.lastError()));
    }
    // Frees the prepared statement's resources before the commit.
    query.finish();
    if (!transaction.commit())
        return Result::failure(sqlError(what, db.lastError()));
    return {};
}

ValueResult<QHash<qint32, LoftRow>> loadLofts(const QSqlDatabase &db)
{
    static const QString sql =
        QStringLiteral("SELECT Afdeling, HokNummer, IDHok, Verdieping FROM Hok ORDER BY HokNummer");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return Result::failure(
            QStringLiteral("The lofts could not be read: %1").arg(query.lastError().text()));
    QHash<qint32, LoftRow> lofts;
    while (query.next()) {
        // Columns are read by position: 0 is Afdeling, 1 is HokNummer, 2 is IDHok. Verdieping is
        // selected but not read.
        const qint32 id = query.value(2).toInt();
        if (!lofts.contains(id)) // the first row of the query wins
            lofts.insert(id,
                         LoftRow{query.value(1).isNull() ? QString() : query.value(1).toString(),
                                 query.value(0).isNull() ? QString() : query.value(0).toString()});
    }
    if (query.lastError().isValid())
        return Result::failure(
            QStringLiteral("The lofts could not be read: %1").arg(query.lastError().text()));
    return lofts;
}

ValueResult<QList<ReleasePoint>> loadReleasePoints(const QSqlDatabase &db, int decimalSeparator)
{
    static const QString sql = QStringLiteral("Select * from Losplaats order by Losplaats");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Unlike the other readers, the failure carries only the driver's text.
    if (!query.exec(sql))
        return Result::failure(query.lastError().text());
    QList<ReleasePoint> points;
    while (query.next()) {
        // The columns are taken by name, because SELECT * gives no fixed order.
        const QSqlRecord row = query.record();
        ReleasePoint point;
        point.IDLosplaats = row.value(QStringLiteral("IDLosplaats")).toInt();
        point.Losplaats = Nz(row.value(QStringLiteral("Losplaats")));
        // Numbers stored as text go through the regional conversion.
        const QVariant x = row.value(QStringLiteral("X"));
        const QVariant y = row.value(QStringLiteral("Y"));
        point.X = x.typeId() == QMetaType::QString ? ToSingle(x, decimalSeparator) : x.toFloat();
        point.Y = y.typeId() == QMetaType::QString ? ToSingle(y, decimalSeparator) : y.toFloat();
        points.append(point);
    }
    if (query.lastError().isValid())
        return Result::failure(query.lastError().text());
    return points;
}

} // namespace zpv
