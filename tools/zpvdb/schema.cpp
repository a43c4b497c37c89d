/*
 * Builds the race database as a SQLite file. schemaStatements lists the CREATE statements,
 * createSchema runs them in one transaction, and initRoot ties them to a root folder. initRoot
 * makes the file under a temporary name on its own Qt SQL connection and runs createSchema and an
 * optional fill step on it. Only then does it rename the file onto the target, so the old database
 * stays in place until the new one is complete. The release folder LOSSING is made last.
 */
#include "schema.h"

#include "racedatabase.h"
#include "rootfolder.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace zpvdb {

// Tables come before the indexes that name them, so the statements must run in this order.
QStringList schemaStatements()
{
    // Keys are INTEGER PRIMARY KEY; the programs make them with max() + 1.
    // Yes/no columns hold 1 or 0 and are never null, like an Access yes/no
    // field; the check keeps a -1 (which "= True" would miss) out.
    // Names compare and sort without regard to case, as in the field.
    return {
        QStringLiteral("CREATE TABLE Klanten ("
                       " IDklant INTEGER PRIMARY KEY,"
                       " Naam TEXT COLLATE NOCASE,"
                       " Voornaam TEXT COLLATE NOCASE,"
                       " Land TEXT COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE Hok ("
                       " IDHok INTEGER PRIMARY KEY,"
                       " HokNummer INTEGER,"
                       " Afdeling TEXT COLLATE NOCASE,"
                       " Verdieping INTEGER)"),
        QStringLiteral("CREATE TABLE Status ("
                       " IDStatus INTEGER PRIMARY KEY,"
                       " Status TEXT COLLATE NOCASE,"
                       " StatusKort TEXT COLLATE NOCASE,"
                       " Actief BOOLEAN NOT NULL DEFAULT 0 CHECK (Actief IN (0, 1)))"),
        QStringLiteral("CREATE TABLE Kleur ("
                       " IDkleur INTEGER PRIMARY KEY,"
                       " Kleur TEXT COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE Losplaats ("
                       " IDLosplaats INTEGER PRIMARY KEY,"
                       " Losplaats TEXT COLLATE NOCASE,"
                       " X REAL,"
                       " Y REAL)"),
        QStringLiteral("CREATE TABLE Duiven ("
                       " IDDuif INTEGER PRIMARY KEY,"
                       " IDEigenaar INTEGER,"
                       " IDHok INTEGER,"
                       " IDStatus INTEGER,"
                       " IDKleur INTEGER,"
                       " ELCode TEXT,"
                       " Ringcompleet TEXT,"
                       " LandCode TEXT,"
                       " RingCode TEXT,"
                       " Aangekomen BOOLEAN NOT NULL DEFAULT 0 CHECK (Aangekomen IN (0, 1)),"
                       " Inkorven BOOLEAN NOT NULL DEFAULT 0 CHECK (Inkorven IN (0, 1)),"
                       " ReserveDuif BOOLEAN NOT NULL DEFAULT 0 CHECK (ReserveDuif IN (0, 1)),"
                       " InzetWedstrijd INTEGER)"),
        QStringLiteral("CREATE TABLE Wedstrijd ("
                       " IDWedstrijd INTEGER PRIMARY KEY,"
                       " IDLocation INTEGER,"
                       " deelnemers INTEGER,"
                       " training BOOLEAN NOT NULL DEFAULT 0 CHECK (training IN (0, 1)),"
                       " LosTijd TEXT,"
                       " Datum TEXT,"
                       " IDKategorie INTEGER,"
                       " IDregio INTEGER,"
                       " IDFormule INTEGER)"),
        QStringLiteral("CREATE TABLE WedstrijdDetail ("
                       " IDWedstrijdDetail INTEGER PRIMARY KEY,"
                       " IDWedstrijd INTEGER,"
                       " IDDuif INTEGER,"
                       " Plaats INTEGER,"
                       " ZPVPlaats INTEGER,"
                       " aankomst TEXT,"
                       " Honderdsten INTEGER,"
                       " Coefficient REAL,"
                       " ZPVPunten REAL,"
                       " Reserve BOOLEAN NOT NULL DEFAULT 0 CHECK (Reserve IN (0, 1)))"),
        // Where the programs search, join and sort.
        QStringLiteral("CREATE INDEX Duiven_ELCode ON Duiven (ELCode)"),
        QStringLiteral("CREATE INDEX Duiven_IDStatus ON Duiven (IDStatus)"),
        QStringLiteral("CREATE INDEX Duiven_IDEigenaar ON Duiven (IDEigenaar)"),
        QStringLiteral("CREATE INDEX Duiven_IDHok ON Duiven (IDHok)"),
        QStringLiteral("CREATE INDEX Duiven_IDKleur ON Duiven (IDKleur)"),
        QStringLiteral("CREATE INDEX Duiven_Inkorven ON Duiven (Inkorven)"),
        QStringLiteral("CREATE INDEX Duiven_Aangekomen ON Duiven (Aangekomen)"),
        QStringLiteral("CREATE INDEX Hok_HokNummer ON Hok (HokNummer)"),
        QStringLiteral("CREATE INDEX Status_Status ON Status (Status)"),
        QStringLiteral("CREATE INDEX Losplaats_Losplaats ON Losplaats (Losplaats)"),
        QStringLiteral("CREATE INDEX Klanten_Naam ON Klanten (Land, Naam, Voornaam)"),
        QStringLiteral("CREATE INDEX WedstrijdDetail_IDWedstrijd ON WedstrijdDetail (IDWedstrijd)"),
        QStringLiteral("CREATE INDEX WedstrijdDetail_IDDuif ON WedstrijdDetail (IDDuif)"),
    };
}

zpv::Result createSchema(QSqlDatabase &db)
{
    // The guard holds the open transaction; every failure path below returns without reaching
    // commit.
    zpv::TransactionGuard transaction(db);
    if (!transaction.begin())
        return zpv::Result::failure(db.lastError().text());
    QSqlQuery query(db);
    // Stops at the first statement that fails and adds that statement under the driver's error
    // text, so the message shows which CREATE broke.
    for (const QString &statement : schemaStatements()) {
        if (!query.exec(statement))
            return zpv::Result::failure(
                QStringLiteral("%1\n%2").arg(query.lastError().text(), statement));
    }
    // Releases the query's statement before the transaction is committed.
    query.finish();
    if (!transaction.commit())
        return zpv::Result::failure(db.lastError().text());
    return {};
}

zpv::ValueResult<QString> initRoot(const QString &root, bool force, const FillDatabase &fill)
{
    // Wraps a message into a failed result of this function's return type.
    const auto failed = [](const QString &message) {
        return zpv::ValueResult<QString>::failure(message);
    };

    // mkpath also succeeds when the folder already exists, so an existing root is accepted.
    if (!QDir().mkpath(root))
        return failed(QStringLiteral("Cannot make the root folder %1.").arg(root));

    const QString target = zpv::resolvePath(root, QString::fromLatin1(zpv::DatabaseFileName));
    // Without force, an existing database is left alone and nothing else is made, not even
    // LOSSING.
    if (QFileInfo::exists(target) && !force)
        return failed(QStringLiteral("%1 already exists; use --force to replace it.")
                          .arg(QDir::toNativeSeparators(target)));

    // Built apart, so a failure never leaves a half-made or missing database.
    const QString building =
        target + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // A fresh connection name keeps this connection apart from any other connection in the
    // process, so it can be added and removed freely.
    const QString connection = QStringLiteral("zpvdb-") + QUuid::createUuid().toString();
    // Starts as the default result, the same success value createSchema returns as {}, and holds
    // the first failure of open, schema or fill.
    zpv::Result built;
    {
        // The block ends the QSqlDatabase handle's life before removeDatabase, which Qt expects
        // when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(building);
        if (!db.open()) {
            built = zpv::Result::failure(db.lastError().text());
        } else {
            built = createSchema(db);
            // fill runs only after the schema was made and only when a callable was given.
            if (built && fill)
                built = fill(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Any failure deletes the partial file; the target is never touched on this path.
    if (!built) {
        QFile::remove(building);
        return failed(QStringLiteral("Cannot make %1: %2")
                          .arg(QDir::toNativeSeparators(target), built.error));
    }

    // The new file sits beside the target, named as the target plus ".new-" and eight hex digits
    // of a UUID, so the rename stays within one folder. std::filesystem::rename replaces an
    // existing target file, and UTF-16 paths keep non-ASCII names intact.
    std::error_code renameError;
    std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), renameError);
    if (renameError) {
        QFile::remove(building);
        return failed(QStringLiteral("Cannot put the new database in place as %1: %2")
                          .arg(QDir::toNativeSeparators(target),
                               QString::fromStdString(renameError.message())));
    }

    // LOSSING is made after the database is in place, so a failure here returns an error while the
    // new database already stands.
    const QString releases = zpv::resolvePath(root, QStringLiteral("LOSSING"));
    if (!QDir().mkpath(releases))
        return failed(QStringLiteral("Cannot make the release folder %1.")
                          .arg(QDir::toNativeSeparators(releases)));
    return zpv::ValueResult<QString>(target);
}

} // namespace zpvdb
