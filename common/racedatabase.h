#pragma once

#include "racetypes.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The race database ZPV.MDB under the root (a SQLite file) and the data the
// monitor reads from the root before its first window.
//
// Yes/no columns hold 1 or 0; read them with toBool().

namespace zpv {

inline constexpr auto DatabaseFileName = "ZPV.MDB";
inline constexpr auto AntennaFileName = "ANTENNA.TXT";
inline constexpr auto TrainingReleaseFileName = "training.LOS";

using AntennaTable = std::array<AntennaEntry, AntennaTableSize>;

// Opens <root>/ZPV.MDB (any case) under `connectionName`. Fails with a
// message naming the fault when the file is missing or cannot be opened.
// The file is never created here.
struct DatabaseOpenResult
{
    QSqlDatabase db;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};
DatabaseOpenResult OpenRaceDatabase(const QString &root,
                                    const QString &connectionName = QStringLiteral("zpv"));

// Opens the database file at `path` (exactly that file) under
// `connectionName`, read-only when asked: the same checks and messages as
// OpenRaceDatabase, for a program that is pointed at another database.
DatabaseOpenResult OpenDatabaseFile(const QString &path, const QString &connectionName,
                                    bool readOnly = false);

// Highest key + 1 of "Wedstrijd" or "WedstrijdDetail", 1 for an empty table;
// nullopt (with `error` set) when the query fails or the table is another.
std::optional<qint32> NextId(const QSqlDatabase &db, const QString &table,
                             QString *error = nullptr);

// Every status, ordered by IDStatus, from element 0.
std::optional<QList<StatusEntry>> LoadStatusList(const QSqlDatabase &db, QString *error = nullptr);

// ANTENNA.TXT of `root`: 64 entries of UnitNo, IDHok, AntennaNo, separated
// by commas, line ends or blanks. Fails when missing, unreadable, short or
// holding something that is not a number in range.
std::optional<AntennaTable> LoadAntennaTable(const QString &root, QString *error = nullptr);
// The same from the file's bytes; `fileName` names it in messages.
std::optional<AntennaTable> parseAntennaTable(const QByteArray &bytes, const QString &fileName,
                                              QString *error = nullptr);

// What the monitor's start-up builds before any window.
struct StartupData
{
    QString rootPath;
    QSqlDatabase db;
    QList<StatusEntry> statusList;
    AntennaTable antennaTable{};
    ReleaseInfo currentRelease; // read from training.LOS (blank when missing)
    int decimalSeparator = '.';
    // Faults that do not stop the start-up (a damaged training.LOS, read as
    // the blank release); the monitor shows them.
    QStringList warnings;
};
struct StartupResult
{
    std::optional<StartupData> data;
    QString error; // names the fault when data is empty
};
// The data start-up on `root`, with the database opened under `connectionName`.
// On failure nothing stays open.
StartupResult runDataStartup(const QString &root,
                             const QString &connectionName = QStringLiteral("zpv"));

} // namespace zpv
