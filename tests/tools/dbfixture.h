#pragma once

// A temporary root holding a database made by zpvdb's schema code, opened
// under its own connection, and the small club the statement tests use.

#include "racedatabase.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

class DatabaseRoot
{
public:
    DatabaseRoot()
        : m_connection(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128))
    {
    }
    ~DatabaseRoot()
    {
        if (QSqlDatabase::contains(m_connection)) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }
    DatabaseRoot(const DatabaseRoot &) = delete;
    DatabaseRoot &operator=(const DatabaseRoot &) = delete;

    QString path() const { return m_dir.path(); }
    QString connection() const { return m_connection; }

    // Makes ZPV.MDB with the schema and opens it.
    zpv::Result init()
    {
        const zpv::ValueResult<QString> made = zpvdb::initRoot(m_dir.path(), false);
        if (!made)
            return made;
        return zpv::OpenRaceDatabase(m_dir.path(), m_connection);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    // Runs each statement; returns the first error, empty when all ran.
    QString exec(const QStringList &statements) const
    {
        QSqlQuery query(db());
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                return query.lastError().text() + QStringLiteral(" in: ") + statement;
        }
        return {};
    }

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

// The small club: 3 fanciers, 3 lofts, statuses active and not, 2 colours,
// 3 release points and 8 pigeons (one without a band, one blank, one
// inactive, one never arrived...).
inline QStringList smallClub()
{
    return {
        QStringLiteral("INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES"
                       " (1, 'Zeger', 'Noël', 'BE'), (2, 'de Vos', NULL, 'NL'),"
                       " (3, 'Dekker', 'Anja', 'NL')"),
        QStringLiteral("INSERT INTO Hok (IDHok, HokNummer, Afdeling, Verdieping) VALUES"
                       " (1, 30, 'Noord', 0), (2, 4, 'Zuid', 1), (3, 12, NULL, 0)"),
        QStringLiteral("INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES"
                       " (0, 'Onbekend', 'ONB', 0), (2, 'Reserve', 'RES', 1),"
                       " (1, 'Wedstrijd', 'WED', 1), (4, 'Kweek', 'KWK', 0)"),
        QStringLiteral("INSERT INTO Kleur (IDkleur, Kleur) VALUES (1, 'Blauw'), (2, 'Rood')"),
        QStringLiteral("INSERT INTO Losplaats (IDLosplaats, Losplaats, X, Y) VALUES"
                       " (1, 'Noyon', 3.0, 49.5833), (2, 'bourges', 2.3987, 47.081),"
                       " (3, 'Orléans', 1.9093, 47.9025)"),
        // IDDuif, owner, loft, status, colour, band, ring, arrived
        QStringLiteral("INSERT INTO Duiven (IDDuif, IDEigenaar, IDHok, IDStatus, IDKleur, ELCode,"
                       " Ringcompleet, LandCode, RingCode, Aangekomen, Inkorven, ReserveDuif,"
                       " InzetWedstrijd) VALUES"
                       " (1, 1, 1, 1, 1, 'CCCC0001', 'BE 2023-1000001', 'BE', '2023', 1, 0, 0, 0),"
                       " (2, 2, 2, 2, 2, 'AAAA0002', 'NL 2022-1000002', 'NL', '2022', 0, 0, 1, 0),"
                       " (3, 3, 3, 1, 1, NULL, 'NL 2021-1000003', 'NL', '2021', 0, 0, 0, 0),"
                       " (4, 1, 1, 4, 2, 'BBBB0004', 'BE 2020-1000004', 'BE', '2020', 1, 0, 0, 0),"
                       " (5, 2, 2, 1, 1, '        ', 'NL 2023-1000005', 'NL', '2023', 1, 0, 0, 0),"
                       " (6, 3, 3, 2, 2, 'DDDD0006', 'NL 2023-1000006', 'NL', '2023', 0, 0, 1, 0),"
                       " (7, 1, 2, 0, 1, 'EEEE0007', 'BE 2023-1000007', 'BE', '2023', 0, 0, 0, 0),"
                       " (8, 3, 1, 1, 2, 'FFFF0008', 'NL 2024-1000008', 'NL', '2024', 1, 0, 0, 0)"),
    };
}
