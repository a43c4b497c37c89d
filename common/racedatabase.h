#pragma once

#include "racetypes.h"
#include "result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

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
ValueResult<QSqlDatabase> OpenRaceDatabase(const QString &root,
                                           const QString &connectionName = QStringLiteral("zpv"));

// Opens the database file at `path` (exactly that file) under
// `connectionName`, read-only when asked: the same checks and messages as
// OpenRaceDatabase, for a program that is pointed at another database.
ValueResult<QSqlDatabase> OpenDatabaseFile(const QString &path, const QString &connectionName,
                                           bool readOnly = false);

// Highest key + 1 of "Wedstrijd" or "WedstrijdDetail", 1 for an empty table;
// fails when the query fails or the table is another.
ValueResult<qint32> NextId(const QSqlDatabase &db, const QString &table);

// Every status, ordered by IDStatus, from element 0.
ValueResult<QList<StatusEntry>> LoadStatusList(const QSqlDatabase &db);

// ANTENNA.TXT of `root`: 64 entries of UnitNo, IDHok, AntennaNo, separated
// by commas, line ends or blanks. Fails when missing, unreadable, short or
// holding something that is not a number in range.
ValueResult<AntennaTable> LoadAntennaTable(const QString &root);
// The same from the file's bytes; `fileName` names it in messages.
ValueResult<AntennaTable> parseAntennaTable(const QByteArray &bytes, const QString &fileName);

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
// The data start-up on `root`, with the database opened under `connectionName`.
// On failure (the error names the fault) nothing stays open.
ValueResult<StartupData> runDataStartup(const QString &root,
                                        const QString &connectionName = QStringLiteral("zpv"));

} // namespace zpv
