#pragma once

// A small club on a temporary root, made by our own schema code, and the
// monitor's race state started on it.
//
// Pigeons (IDDuif: band, status, owner, loft, Aangekomen):
//   1 "CCCC0001" status 1  Janssens Marc  loft 1  arrived last race
//   2 "AAAA0002" status 1  Maes (no first name)   loft 2
//   3 "BBBB0003" status 1  Janssens Marc  loft 1  arrived last race
//   4 "DDDD0004" status 4 (inactive)
//   5 no band (null) status 1                     arrived last race
//   6 no band (blanks) status 1
//   7 "EEEE0007" status 2  Maes                   loft 2
//   8 "FFFF0008" status 0 (inactive)
//   9 "\u00C9CLAIR09" status 1 (a band with a windows-1252 letter)
//
// Antennas: entry 0 unit 1 antenna 1 loft 1; entry 1 unit 1 antenna 2 loft 2;
// entry 2 unit 1 antenna 3 loft 99 (not in Hok); entry 3 unit 2 antenna 0
// loft 1; entry 4 unit 1 antenna 1 loft 2 (a second entry for the same
// antenna); the others unused.

#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace fixture {

inline const QDateTime Made(QDate(2026, 5, 9), QTime(7, 30, 0));

inline zpv::Result fillClub(QSqlDatabase &db)
{
    const QStringList statements{
        "INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (1, 'Janssens', 'Marc', 'BE')",
        "INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (2, 'Maes', NULL, 'BE')",
        "INSERT INTO Hok (IDHok, HokNummer, Afdeling, Verdieping) VALUES (1, 12, 'Noord', 0)",
        "INSERT INTO Hok (IDHok, HokNummer, Afdeling, Verdieping) VALUES (2, 5, NULL, 1)",
        "INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES (0, 'Onbekend', 'ONB', "
        "0)",
        "INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES (1, 'Wedstrijd', 'WED', "
        "1)",
        "INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES (2, 'Reserve', 'RES', 1)",
        "INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES (4, 'Kweek', 'KWK', 0)",
        "INSERT INTO Kleur (IDkleur, Kleur) VALUES (1, 'Blauw')",
        "INSERT INTO Losplaats (IDLosplaats, Losplaats, X, Y) VALUES (1, 'Noyon', 3.0, 49.5)",
    };
    QSqlQuery query(db);
    for (const QString &sql : statements) {
        if (!query.exec(sql)) {
            return zpv::Result::failure(query.lastError().text());
        }
    }
    struct Pigeon
    {
        int id, owner, loft, status;
        QVariant band;
        int arrived;
    };
    const QList<Pigeon> pigeons{
        {1, 1, 1, 1, QStringLiteral("CCCC0001"), 1},
        {2, 2, 2, 1, QStringLiteral("AAAA0002"), 0},
        {3, 1, 1, 1, QStringLiteral("BBBB0003"), 1},
        {4, 1, 1, 4, QStringLiteral("DDDD0004"), 0},
        {5, 2, 1, 1, QVariant(QMetaType(QMetaType::QString)), 1},
        {6, 1, 1, 1, QStringLiteral("   "), 0},
        {7, 2, 2, 2, QStringLiteral("EEEE0007"), 0},
        {8, 1, 1, 0, QStringLiteral("FFFF0008"), 0},
        {9, 1, 2, 1, QStringLiteral("\u00C9CLAIR09"), 0},
    };
    query.prepare("INSERT INTO Duiven (IDDuif, IDEigenaar, IDHok, IDStatus, IDKleur, ELCode, "
                  "Ringcompleet, LandCode, RingCode, Aangekomen, Inkorven, ReserveDuif, "
                  "InzetWedstrijd) VALUES (?, ?, ?, ?, 1, ?, ?, 'BE', '2023', ?, 0, 0, 0)");
    for (const Pigeon &p : pigeons) {
        query.addBindValue(p.id);
        query.addBindValue(p.owner);
        query.addBindValue(p.loft);
        query.addBindValue(p.status);
        query.addBindValue(p.band);
        query.addBindValue(QStringLiteral("BE 2023-10%1").arg(p.id));
        query.addBindValue(p.arrived);
        if (!query.exec()) {
            return zpv::Result::failure(query.lastError().text());
        }
    }
    return {};
}

inline QByteArray antennaText()
{
    QByteArray text = "1,1,1\r\n1,2,2\r\n1,99,3\r\n2,1,0\r\n1,2,1\r\n";
    for (int i = 5; i < 64; ++i)
        text += "0,0,0\r\n";
    return text;
}

inline zpv::Detection detection(const QByteArray &code, int unit, int antenna, int h, int m, int s,
                                int hundredths = 0)
{
    zpv::Detection d;
    d.ELCode = code;
    d.UnitNo = qint16(unit);
    d.AntennaNo = qint16(antenna);
    d.Hour = qint16(h);
    d.Minute = qint16(m);
    d.Second = qint16(s);
    d.Hundredths = qint16(hundredths);
    return d;
}

// The frame an antenna unit sends for `d`.
inline zpv::RawFrame frameOf(const zpv::Detection &d)
{
    zpv::RawFrame f{};
    f[0] = zpv::FrameStart;
    f[1] = quint8(d.UnitNo);
    f[2] = quint8(d.AntennaNo);
    f[3] = quint8(d.Hour);
    f[4] = quint8(d.Minute);
    f[5] = quint8(d.Second);
    f[6] = quint8(d.Hundredths);
    const QByteArray code = d.ELCode.leftJustified(8, ' ', true);
    for (int i = 0; i < 8; ++i)
        f[7 + i] = quint8(code[i]);
    return f;
}

// A reading as the receive loop handles it: journaled, then processed.
inline zpv::DetectionOutcome journalAndProcess(zpv::RaceState &state, const zpv::Detection &d)
{
    state.journalFrame(frameOf(d));
    return state.ProcessDetection(d);
}

// Band codes of elements 1..n.
inline QStringList codes(const zpv::PigeonList &list)
{
    QStringList out;
    for (qsizetype i = 1; i < list.size(); ++i)
        out << list[i].ELCode;
    return out;
}

class Race
{
public:
    Race() : m_connection(QStringLiteral("race-") + QUuid::createUuid().toString()) {}
    ~Race() { stop(); }
    Race(const Race &) = delete;
    Race &operator=(const Race &) = delete;

    // Makes the root and starts the race state; empty on success.
    QString make()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const zpv::ValueResult<QString> made = zpvdb::initRoot(root(), false, fillClub);
        if (!made.ok)
            return made.error;
        QFile antennas(root() + QStringLiteral("/ANTENNA.TXT"));
        if (!antennas.open(QIODevice::WriteOnly) || antennas.write(antennaText()) < 0)
            return QStringLiteral("ANTENNA.TXT not written");
        antennas.close();
        return start();
    }

    // Starts (again) as the monitor does at start-up.
    QString start(zpv::ReleaseAccess access = zpv::ReleaseAccess::ReadWrite)
    {
        stop();
        zpv::ValueResult<zpv::StartupData> started = zpv::runDataStartup(root(), m_connection);
        if (!started)
            return started.error;
        state = std::make_unique<zpv::RaceState>(std::move(started.value), access);
        return {};
    }

    void stop()
    {
        if (!state)
            return;
        state.reset();
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QString root() const { return m_dir.path(); }
    QString folder() const { return zpv::releaseFolder(root()); }
    QString path(const QString &name) const { return zpv::resolvePath(folder(), name); }
    bool exists(const QString &name) const { return QFile::exists(path(name)); }
    QByteArray bytes(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool write(const QString &name, const QByteArray &content) const
    {
        QFile f(folder() + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    // Every file of the release folder with its bytes.
    QMap<QString, QByteArray> folderFiles() const
    {
        QMap<QString, QByteArray> out;
        for (const QString &name : QDir(folder()).entryList(QDir::Files))
            out.insert(name, bytes(name));
        return out;
    }

    bool exec(const QString &sql) const
    {
        QSqlQuery q(state->database());
        return q.exec(sql);
    }
    // Keys of the pigeons whose yes/no `column` is set.
    QSet<int> flagged(const QString &column) const
    {
        QSet<int> ids;
        QSqlQuery q(state->database());
        q.exec(QStringLiteral("SELECT IDDuif FROM Duiven WHERE %1 = 1").arg(column));
        while (q.next())
            ids.insert(q.value(0).toInt());
        return ids;
    }

    std::unique_ptr<zpv::RaceState> state;

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

} // namespace fixture
