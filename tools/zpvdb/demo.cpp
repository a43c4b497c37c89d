/*
 * Builds a demo installation for the monitor. fillDemoDatabase fills the Klanten, Hok, Status,
 * Kleur, Losplaats and Duiven tables in one transaction, using fixed tables and a seeded
 * generator. demoAntennaText lays out the antenna file's rows. makeDemo first checks the pigeon
 * count and the antenna file, then hands fillDemoDatabase to initRoot as its callback and writes
 * the antenna file. It then reads the active pigeons back with the monitor's query in
 * buildTrainingList, and writes a training release with that basket, an empty arrival list and no
 * stray file. Any failed step returns its error text and stops the steps after it.
 */
#include "demo.h"

#include "racedatabase.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zpvdb {

namespace {

// The query by which the monitor loads the active pigeons for a training flight.
constexpr auto ActivePigeonsQuery =
    "SELECT Duiven.ELCode, Duiven.IDstatus,Duiven.Ringcompleet, Duiven.IDDuif, Hok.IDHok, "
    "Hok.HokNummer, Status.Actief, Klanten.Naam, Klanten.Voornaam FROM Klanten INNER JOIN ((Hok "
    "INNER JOIN Duiven ON Hok.IDHok = Duiven.IDHok) INNER JOIN Status ON Duiven.IDStatus = "
    "Status.IDStatus) ON Klanten.IDklant = Duiven.IDEigenaar WHERE (((Status.Actief) = True))";

// One Klanten row. `land` is stored as Klanten.Land and also becomes each of this fancier's
// pigeons' LandCode and ring prefix.
struct Fancier
{
    const char *naam;
    const char *voornaam; // nullptr: no first name
    const char *land;
};

// Some names carry characters outside ASCII, as real club data does.
constexpr Fancier Fanciers[] = {
    {"Janssens", "Marc", "BE"},  {"Peeters", "Luc", "BE"},   {"Maes", "Hélène", "BE"},
    {"Jacobs", "Rudi", "BE"},    {"Mertens", "Els", "BE"},   {"Willems", "Frans", "BE"},
    {"Claes", "José", "BE"},     {"Goossens", "Gert", "BE"}, {"Wouters", "Jan", "BE"},
    {"De Smet", "Dirk", "BE"},   {"de Vos", "Piet", "NL"},   {"Van den Berg", "Kees", "NL"},
    {"Bakker", "Joke", "NL"},    {"Visser", "Henk", "NL"},   {"Smit", "Anja", "NL"},
    {"Meijer", "Bram", "NL"},    {"de Jong", "Wim", "NL"},   {"Mulder", "Sanne", "NL"},
    {"Hendriks", nullptr, "NL"}, {"Dekker", "Ruud", "NL"},   {"Lemaître", "François", "FR"},
    {"Dubois", "Zoë", "FR"},     {"Müller", "Jürgen", "DE"}, {"Zeger", "Noël", "BE"},
};
constexpr int FancierCount = int(std::size(Fanciers));

constexpr const char *Sections[] = {"Noord", "Zuid", "Oost", "West"};

// `active` becomes Status.Actief, which ActivePigeonsQuery filters on, so statuses 1, 2 and 3 are
// the active ones.
struct StatusRow
{
    int id;
    const char *name;
    const char *shortName;
    bool active;
};
// Status 1 is the regular racing pigeon; 0 is for pigeons not yet classed.
constexpr StatusRow Statuses[] = {
    {0, "Onbekend", "ONB", false},  {1, "Wedstrijd", "WED", true}, {2, "Reserve", "RES", true},
    {3, "Jonge duif", "JNG", true}, {4, "Kweek", "KWK", false},    {5, "Verkocht", "VRK", false},
    {6, "Vermist", "VMS", false},
};

constexpr const char *Colours[] = {
    "Blauw", "Blauwgeschelpt", "Donkergeschelpt", "Rood", "Schimmel", "Kras", "Wit"};

struct ReleasePoint
{
    const char *name;
    double x; // longitude, degrees east
    double y; // latitude, degrees north
};
constexpr ReleasePoint ReleasePoints[] = {
    {"Quiévrain", 3.6833, 50.4000}, {"Noyon", 3.0000, 49.5833},   {"Orléans", 1.9093, 47.9025},
    {"Bourges", 2.3987, 47.0810},   {"Limoges", 1.2611, 45.8336}, {"Barcelona", 2.1734, 41.3851},
    {"Argenton", 1.5197, 46.5872},
};

// Status of a pigeon: mostly racing pigeons, some reserves and young birds,
// a few breeding, sold or lost.
int pickStatus(QRandomGenerator &random)
{
    // Cumulative thresholds over 0 to 99 give 66 % status 1, 12 % status 2, 10 % status 3, 6 %
    // status 4, 3 % status 5 and 3 % status 6.
    const int roll = int(random.bounded(100));
    if (roll < 66)
        return 1;
    if (roll < 78)
        return 2;
    if (roll < 88)
        return 3;
    if (roll < 94)
        return 4;
    if (roll < 97)
        return 5;
    return 6;
}

// Turns a failed exec into a failure that carries the driver's error text. Success gives a default
// Result, which the callers treat as passing.
zpv::Result run(QSqlQuery &query)
{
    if (query.exec())
        return {};
    return zpv::Result::failure(query.lastError().text());
}

// The tables below are UTF-8 literals, so accented names such as "Müller" must be decoded as UTF-8
// and not as Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

zpv::Result fillDemoDatabase(QSqlDatabase &db, int pigeons)
{
    // Every insert runs in this one transaction; an early return below skips the commit.
    zpv::TransactionGuard transaction(db);
    if (!transaction.begin())
        return zpv::Result::failure(db.lastError().text());
    // Same club every time.
    QRandomGenerator random(20240415u);
    QSqlQuery query(db);

    query.prepare(
        QStringLiteral("INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (?, ?, ?, ?)"));
    // IDklant runs from 1 to FancierCount, the range a pigeon's owner number is drawn from.
    for (int i = 0; i < FancierCount; ++i) {
        query.addBindValue(i + 1);
        query.addBindValue(text(Fanciers[i].naam));
        // A missing first name is stored as a null string, not an empty one.
        query.addBindValue(Fanciers[i].voornaam ? QVariant(text(Fanciers[i].voornaam))
                                                : QVariant(QMetaType(QMetaType::QString)));
        query.addBindValue(text(Fanciers[i].land));
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }

    query.prepare(QStringLiteral(
        "INSERT INTO Hok (IDHok, HokNummer, Afdeling, Verdieping) VALUES (?, ?, ?, ?)"));
    for (int loft = 1; loft <= demo::LoftCount; ++loft) {
        query.addBindValue(loft);
        // Loft numbers run against the keys, so ordering by number matters.
        query.addBindValue(100 + (demo::LoftCount + 1 - loft) * 3);
        // Lofts go to sections three at a time: lofts 1 to 3 in Noord, 4 to 6 in Zuid, 7 to 9 in
        // Oost, 10 to 12 in West, then round again.
        query.addBindValue(text(Sections[(loft - 1) / 3 % std::size(Sections)]));
        // Odd lofts get Verdieping 1 and even lofts get 0.
        query.addBindValue(loft % 2);
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }

    query.prepare(QStringLiteral(
        "INSERT INTO Status (IDStatus, Status, StatusKort, Actief) VALUES (?, ?, ?, ?)"));
    for (const StatusRow &status : Statuses) {
        query.addBindValue(status.id);
        query.addBindValue(text(status.name));
        query.addBindValue(text(status.shortName));
        query.addBindValue(status.active ? 1 : 0);
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }

    query.prepare(QStringLiteral("INSERT INTO Kleur (IDkleur, Kleur) VALUES (?, ?)"));
    for (int i = 0; i < int(std::size(Colours)); ++i) {
        query.addBindValue(i + 1);
        query.addBindValue(text(Colours[i]));
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }

    query.prepare(
        QStringLiteral("INSERT INTO Losplaats (IDLosplaats, Losplaats, X, Y) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < int(std::size(ReleasePoints)); ++i) {
        query.addBindValue(i + 1);
        query.addBindValue(text(ReleasePoints[i].name));
        query.addBindValue(ReleasePoints[i].x);
        query.addBindValue(ReleasePoints[i].y);
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }

    query.prepare(QStringLiteral(
        "INSERT INTO Duiven (IDDuif, IDEigenaar, IDHok, IDStatus, IDKleur, ELCode, Ringcompleet,"
        " LandCode, RingCode, Aangekomen, Inkorven, ReserveDuif, InzetWedstrijd)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0)"));
    // Keeps the band codes unique: a code already drawn is drawn again.
    QSet<QString> codes;
    int withoutBand = 0;
    for (int id = 1; id <= pigeons; ++id) {
        const int owner = int(random.bounded(FancierCount)) + 1;
        // All of a fancier's pigeons share one loft: owner k goes to loft (k − 1) mod LoftCount +
        // 1, so owner 1 goes to loft 1.
        const int loft = (owner - 1) % demo::LoftCount + 1;
        int status = pickStatus(random);
        const int colour = int(random.bounded(int(std::size(Colours)))) + 1;
        // The upper bound of bounded() is exclusive, so years run from 2019 to 2024 and ring
        // numbers from 1000000 to 9999998.
        const int year = 2019 + int(random.bounded(6));
        const int ringNumber = 1000000 + int(random.bounded(8999999));
        const QString land = text(Fanciers[owner - 1].land);

        // One pigeon in sixty has no band: null, empty or blanks in turn.
        QVariant band;
        // Pigeons 7, 67, 127 and so on get no band, in turn null, empty and eight blanks. The
        // first two kinds are made status 1, so they pass the active query and reach
        // buildTrainingList, which drops them for their blank band.
        if (id % 60 == 7) {
            const int kind = withoutBand++ % 3;
            band = kind == 0   ? QVariant(QMetaType(QMetaType::QString))
                   : kind == 1 ? QVariant(QStringLiteral(""))
                               : QVariant(QStringLiteral("        "));
            if (kind != 2)
                status = 1; // an active pigeon without a band
        } else {
            QString code;
            do {
                // Eight upper-case hexadecimal digits from a 32-bit draw, zero-padded: 0x1a2b3c
                // gives "001A2B3C".
                code =
                    QStringLiteral("%1").arg(random.generate(), 8, 16, QLatin1Char('0')).toUpper();
            } while (codes.contains(code));
            codes.insert(code);
            band = code;
        }
        // Matches the Actief flags in Statuses: only statuses 1 to 3.
        const bool active = status >= 1 && status <= 3;

        query.addBindValue(id);
        query.addBindValue(owner);
        query.addBindValue(loft);
        query.addBindValue(status);
        query.addBindValue(colour);
        query.addBindValue(band);
        // Ringcompleet is the land, year and ring number, for example "BE 2021-1234567".
        query.addBindValue(QStringLiteral("%1 %2-%3").arg(land).arg(year).arg(ringNumber));
        query.addBindValue(land);
        query.addBindValue(QString::number(year));
        // Some pigeons came home in the last race processed.
        query.addBindValue(active && random.bounded(100) < 35 ? 1 : 0);
        // ReserveDuif follows status 2.
        query.addBindValue(status == 2 ? 1 : 0);
        if (const zpv::Result ran = run(query); !ran)
            return ran;
    }
    // Releases the prepared statement before the commit.
    query.finish();

    if (!transaction.commit())
        return zpv::Result::failure(db.lastError().text());
    return {};
}

QByteArray demoAntennaText()
{
    QByteArray out;
    int written = 0;
    // The antennas in use come first, one "unitNo,idHok,antennaNo" line each, ended by CR LF.
    // Lines of "0,0,0" then pad the file to AntennaTableSize rows; with more antennas than that,
    // nothing is added.
    for (const demo::Antenna &antenna : demo::AntennasInUse) {
        out += QByteArray::number(antenna.unitNo) + ',' + QByteArray::number(antenna.idHok) + ',' +
               QByteArray::number(antenna.antennaNo) + "\r\n";
        ++written;
    }
    for (; written < zpv::AntennaTableSize; ++written)
        out += "0,0,0\r\n";
    return out;
}

namespace {

// The training basket as the monitor builds it when a training flight
// starts: the active pigeons, each once, sorted by band. Pigeons without a
// band are left out: no antenna can clock them.
zpv::ValueResult<zpv::PigeonList> buildTrainingList(const QString &root, const QDateTime &made)
{
    // A fresh connection name keeps this lookup from clashing with any other open connection.
    const QString connection = QStringLiteral("zpvdb-demo-") + QUuid::createUuid().toString();
    // The list starts with one default PigeonEntry ahead of the pigeons, the same shape makeDemo
    // gives the empty arrival list.
    zpv::ValueResult<zpv::PigeonList> result(zpv::PigeonList{zpv::PigeonEntry{}});
    zpv::PigeonList &list = result.value;
    {
        zpv::ValueResult<QSqlDatabase> opened = zpv::OpenRaceDatabase(root, connection);
        if (!opened) {
            result = zpv::Result::failure(opened.error);
        } else {
            QSqlQuery query(opened.value);
            query.setForwardOnly(true);
            // A failed exec stores the failure in result, and that alone keeps the loop below from
            // running.
            if (!query.exec(QString::fromLatin1(ActivePigeonsQuery)))
                result = zpv::Result::failure(query.lastError().text());
            QSet<qint32> taken;
            while (result.ok && query.next()) {
                const qint32 id = query.value(QStringLiteral("IDDuif")).toInt();
                const QString band = query.value(QStringLiteral("ELCode")).toString();
                // `taken` drops a repeated IDDuif, and a band that is null, empty or all blanks is
                // skipped.
                if (taken.contains(id) || band.trimmed().isEmpty())
                    continue;
                taken.insert(id);
                zpv::PigeonEntry entry;
                entry.Arrived = false;
                entry.IDDuif = id;
                entry.IDHok = query.value(QStringLiteral("IDHok")).toInt();
                entry.IDStatus = query.value(QStringLiteral("IDstatus")).toInt();
                entry.ELCode = zpv::padField(band, zpv::ELCodeWidth);
                entry.Ringcompleet = zpv::padField(
                    query.value(QStringLiteral("Ringcompleet")).toString(), zpv::RingcompleetWidth);
                entry.ListDate =
                    zpv::padField(zpv::formatListDate(made.date()), zpv::ListDateWidth);
                entry.ListTime =
                    zpv::padField(zpv::formatListTime(made.time()), zpv::ListTimeWidth);
                // Naam and Voornaam are joined and trimmed, so a missing first name leaves no
                // trailing blank: "Hendriks".
                const QString owner =
                    (query.value(QStringLiteral("Naam")).toString() + QLatin1Char(' ') +
                     query.value(QStringLiteral("Voornaam")).toString())
                        .trimmed();
                entry.OwnerName = zpv::padField(owner, zpv::OwnerNameWidth);
                entry.Hour = entry.Minute = entry.Second = entry.Hundredths = 0;
                // Arrived false, a zero time and -1 for both antenna and unit: no pigeon in a new
                // basket has been clocked.
                entry.AntennaNo = -1;
                entry.UnitNo = -1;
                list.append(entry);
            }
            opened.value.close();
        }
    }
    // The inner block has already destroyed the query and database objects, which must be gone
    // before the connection is removed.
    QSqlDatabase::removeDatabase(connection);
    // The list is sorted only when it loaded in full.
    if (result)
        zpv::SortPigeonList(list);
    return result;
}

} // namespace

zpv::ValueResult<QString> makeDemo(const QString &root, const DemoOptions &options)
{
    const auto failed = [](const QString &message) {
        return zpv::ValueResult<QString>::failure(message);
    };
    if (options.pigeons < 0)
        return failed(QStringLiteral("The number of pigeons cannot be negative."));

    const QString antennaPath = zpv::resolvePath(root, QString::fromLatin1(zpv::AntennaFileName));
    // An existing antenna file is kept unless `force` is set, and this check comes before
    // initRoot, so a refusal returns before anything is written.
    if (QFileInfo::exists(antennaPath) && !options.force)
        return failed(QStringLiteral("%1 already exists; use --force to replace it.")
                          .arg(QDir::toNativeSeparators(antennaPath)));

    const zpv::ValueResult<QString> result = initRoot(root, options.force, [&](QSqlDatabase &db) {
        return fillDemoDatabase(db, options.pigeons);
    });
    if (!result.ok)
        return result;

    // QSaveFile writes to a temporary file and replaces antennaPath only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile antennas(antennaPath);
    if (!antennas.open(QIODevice::WriteOnly) || antennas.write(demoAntennaText()) < 0 ||
        !antennas.commit())
        return failed(QStringLiteral("Cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(antennaPath), antennas.errorString()));

    const zpv::ValueResult<zpv::PigeonList> listed = buildTrainingList(root, options.now);
    if (!listed)
        return failed(QStringLiteral("Cannot load the active pigeons: %1").arg(listed.error));
    const zpv::PigeonList &list = listed.value;

    const QString folder = zpv::releaseFolder(root);
    // The training release is made from a blank one at options.now, the same moment stamped into
    // each basket entry's ListDate and ListTime.
    zpv::ReleaseInfo release = zpv::makeTrainingRelease(zpv::blankRelease(), options.now);
    if (const zpv::Result written = zpv::WriteRelease(folder, release); !written)
        return failed(written.error);
    if (const zpv::Result saved = zpv::SavePigeonList(folder, release.BasketFile, list); !saved)
        return failed(saved.error);
    // A new training flight has no strays and no arrivals yet.
    if (!zpv::removeFileAnyCase(folder, zpv::strayFileName(release)))
        return failed(QStringLiteral("Cannot remove the old stray file %1 of %2.")
                          .arg(zpv::strayFileName(release), QDir::toNativeSeparators(folder)));
    if (const zpv::Result saved =
            zpv::SaveArrivalList(folder, release.ArrivalFile, zpv::PigeonList{zpv::PigeonEntry{}});
        !saved)
        return failed(saved.error);
    // Returns initRoot's result, whose value the caller gets on success.
    return result;
}

} // namespace zpvdb
