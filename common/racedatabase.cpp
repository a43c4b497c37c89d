#include "racedatabase.h"

#include "general.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace zpv {

namespace {

constexpr auto StatusListQuery = "SELECT IDStatus, StatusKort from Status order by IDStatus";
constexpr auto NextRaceIdQuery = "select max(IDWedstrijd) as Volgende from Wedstrijd";
constexpr auto NextDetailIdQuery = "select max(IDWedstrijdDetail) as Volgende from WedstrijdDetail";

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ValueResult<QSqlDatabase> OpenRaceDatabase(const QString &root, const QString &connectionName)
{
    // resolvePath finds the file name under the root whatever its case; the opening itself works
    // on that exact path.
    return OpenDatabaseFile(resolvePath(root, QString::fromLatin1(DatabaseFileName)),
                            connectionName);
}

ValueResult<QSqlDatabase> OpenDatabaseFile(const QString &path, const QString &connectionName,
                                           bool readOnly)
{
    using Opened = ValueResult<QSqlDatabase>;
    // The SQLite driver would create an empty database for a missing file.
    const QFileInfo info(path);
    // A folder of that name fails here too, before the driver could create an empty database.
    if (!info.exists() || !info.isFile()) {
        return Opened::failure(
            QStringLiteral("The race database %1 was not found.").arg(nativePath(path)));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        return Opened::failure(
            QStringLiteral("The SQLite database driver (QSQLITE) is not installed."));
    }

    QSqlDatabase db;
    // A connection of that name is closed and pointed at the new file instead of being added
    // twice, so a second call replaces the file it used.
    if (QSqlDatabase::contains(connectionName)) {
        db = QSqlDatabase::database(connectionName, false);
        db.close();
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    }
    db.setDatabaseName(path);
    // Another program (the internet manager) may hold the file for a moment.
    db.setConnectOptions(readOnly
                             ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        return Opened::failure(QStringLiteral("The race database %1 cannot be opened: %2")
                                   .arg(nativePath(path), db.lastError().text()));
    }
    // Opening is lazy: a file that is no database fails only at its first read.
    {
        // A file that is no database opens without error; this first query is what fails on it.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString message = QStringLiteral("The race database %1 cannot be read: %2")
                                        .arg(nativePath(path), probe.lastError().text());
            // The query is released before close so no active statement remains on the connection.
            probe = QSqlQuery();
            db.close();
            return Opened::failure(message);
        }
    }
    return Opened(db);
}

ValueResult<qint32> NextId(const QSqlDatabase &db, const QString &table)
{
    using Fail = ValueResult<qint32>;
    QString statement;
    // Only these two names map to fixed statements, compared without regard to case, so the table
    // text never becomes part of the SQL.
    if (table.compare(QLatin1String("Wedstrijd"), Qt::CaseInsensitive) == 0)
        statement = QString::fromLatin1(NextRaceIdQuery);
    else if (table.compare(QLatin1String("WedstrijdDetail"), Qt::CaseInsensitive) == 0)
        statement = QString::fromLatin1(NextDetailIdQuery);
    else {
        return Fail::failure(QStringLiteral("No key is made for table %1.").arg(table));
    }

    QSqlQuery query(db);
    if (!query.exec(statement)) {
        return Fail::failure(QStringLiteral("Cannot find the next key of %1: %2")
                                 .arg(table, query.lastError().text()));
    }
    // No row at all is treated like an empty table.
    if (!query.next())
        return 1;
    // max() of an empty table is a null that still converts to 0.
    const QVariant highest = query.value(QStringLiteral("Volgende"));
    if (highest.isNull())
        return 1;
    bool ok = false;
    const qlonglong value = highest.toLongLong(&ok);
    // A highest key equal to the qint32 maximum is refused because adding 1 would overflow it; a
    // highest key of 41 gives 42.
    if (!ok || value < 0 || value >= std::numeric_limits<qint32>::max()) {
        return Fail::failure(QStringLiteral("The highest key of %1 is not a usable number: %2")
                                 .arg(table, highest.toString()));
    }
    return static_cast<qint32>(value + 1);
}

ValueResult<QList<StatusEntry>> LoadStatusList(const QSqlDatabase &db)
{
    using Fail = ValueResult<QList<StatusEntry>>;
    QSqlQuery query(db);
    // Forward-only, so the driver need not keep rows already read.
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(StatusListQuery))) {
        return Fail::failure(
            QStringLiteral("Cannot read the statuses: %1").arg(query.lastError().text()));
    }
    QList<StatusEntry> list;
    while (query.next()) {
        StatusEntry entry;
        entry.IDStatus = query.value(0).toInt();
        // A null short name becomes empty text. This list holds its first status at element 0,
        // unlike the lists that keep element 0 empty.
        entry.StatusKort = Nz(query.value(1));
        list.append(entry);
    }
    // A read that fails part-way ends the loop like the last row did; only the error left on the
    // query tells them apart.
    if (query.lastError().isValid()) {
        return Fail::failure(
            QStringLiteral("Cannot read the statuses: %1").arg(query.lastError().text()));
    }
    return list;
}

ValueResult<AntennaTable> parseAntennaTable(const QByteArray &bytes, const QString &fileName)
{
    using Fail = ValueResult<AntennaTable>;
    // Read as Latin-1, the three bytes of a UTF-8 mark come out as three characters and are cut
    // off.
    QString text = QString::fromLatin1(bytes);
    if (text.startsWith(QStringLiteral("\u00EF\u00BB\u00BF"))) // a UTF-8 mark
        text.remove(0, 3);
    // Free form, as a comma- or line-separated file is read: numbers end at
    // a comma, a line end or a blank; an empty field between two commas (or
    // before the first comma of a line) reads as 0; blank lines, and the
    // comma that ends a line, add nothing.
    static const QRegularExpression lineEnds(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList fields;
    for (const QString &line : text.split(lineEnds)) {
        if (line.trimmed().isEmpty())
            continue;
        // "1,,3" gives pieces "1", "", "3" and so fields 1, 0, 3; in "1,2,3," the empty last piece
        // is dropped. A line "," leaves one empty piece, read as 0.
        QStringList pieces = line.split(QLatin1Char(','));
        if (pieces.size() > 1 && pieces.last().trimmed().isEmpty())
            pieces.removeLast();
        for (const QString &piece : pieces) {
            // Blanks split a piece further, so "1 2 3" on one line gives three fields as well.
            const QStringList numbers = piece.split(blanks, Qt::SkipEmptyParts);
            if (numbers.isEmpty())
                fields << QStringLiteral("0");
            else
                fields += numbers;
        }
    }

    constexpr qsizetype fieldsPerEntry = 3;
    // Fields past 64 × 3 are ignored; 191 fields make 63 entries and fail.
    const qsizetype entries = fields.size() / fieldsPerEntry;
    if (entries < AntennaTableSize) {
        return Fail::failure(QStringLiteral("%1 holds %2 of the %3 antenna entries it must have.")
                                 .arg(fileName)
                                 .arg(entries)
                                 .arg(AntennaTableSize));
    }

    AntennaTable table{};
    for (int i = 0; i < AntennaTableSize; ++i) {
        // Each field must be a whole number within its target type, so a value such as 40000 for
        // UnitNo, beyond the qint16 range, is refused rather than cut.
        const auto number = [&](int field, qint64 low, qint64 high) -> std::optional<qint64> {
            bool ok = false;
            const qint64 value = fields.at(i * fieldsPerEntry + field).toLongLong(&ok);
            if (!ok || value < low || value > high)
                return std::nullopt;
            return value;
        };
        const auto unit =
            number(0, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
        const auto loft =
            number(1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        const auto antenna =
            number(2, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
        if (!unit || !loft || !antenna) {
            return Fail::failure(
                QStringLiteral("%1: antenna entry %2 (\"%3, %4, %5\") is not three numbers.")
                    .arg(fileName)
                    .arg(i + 1)
                    .arg(fields.at(i * fieldsPerEntry), fields.at(i * fieldsPerEntry + 1),
                         fields.at(i * fieldsPerEntry + 2)));
        }
        // The file order is UnitNo, IDHok, AntennaNo, which is not the member order of
        // AntennaEntry.
        table[i].UnitNo = static_cast<qint16>(*unit);
        table[i].IDHok = static_cast<qint32>(*loft);
        table[i].AntennaNo = static_cast<qint16>(*antenna);
    }
    return table;
}

ValueResult<AntennaTable> LoadAntennaTable(const QString &root)
{
    using Fail = ValueResult<AntennaTable>;
    const QString path = resolvePath(root, QString::fromLatin1(AntennaFileName));
    QFile file(path);
    // Checked before opening, so a missing file and an unreadable one give different messages.
    if (!QFileInfo(path).isFile()) {
        return Fail::failure(
            QStringLiteral("The antenna table %1 was not found.").arg(nativePath(path)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail::failure(QStringLiteral("The antenna table %1 cannot be read: %2")
                                 .arg(nativePath(path), file.errorString()));
    }
    return parseAntennaTable(file.readAll(), nativePath(path));
}

ValueResult<StartupData> runDataStartup(const QString &root, const QString &connectionName)
{
    using Started = ValueResult<StartupData>;
    StartupData data;
    // The separator comes from the system's regional settings.
    data.decimalSeparator = systemDecimalSeparator();
    data.rootPath = root;

    const ValueResult<QSqlDatabase> opened = OpenRaceDatabase(root, connectionName);
    if (!opened)
        return Started::failure(opened.error);
    data.db = opened.value;
    // Every failure after the open goes through here, so the database never stays open on failure.
    const auto fail = [&](const QString &message) {
        data.db.close();
        return Started::failure(message);
    };

    ValueResult<QList<StatusEntry>> statuses = LoadStatusList(data.db);
    if (!statuses)
        return fail(statuses.error);
    data.statusList = std::move(statuses.value);

    const ValueResult<AntennaTable> antennas = LoadAntennaTable(root);
    if (!antennas)
        return fail(antennas.error);
    data.antennaTable = antennas.value;

    ReleaseReadResult release =
        ReadRelease(releaseFolder(root), QString::fromLatin1(TrainingReleaseFileName));
    // When training.LOS cannot be read, the release is named after it (training.BIN, training.AAN)
    // so timing still goes to those files. A missing file keeps the blank release.
    if (release.status) {
        data.currentRelease = release.release;
    } else if (release.existed) {
        const QString name = QString::fromLatin1(TrainingReleaseFileName);
        data.currentRelease = releaseNamedAfter(name);
        data.warnings.append(release.status.error + QLatin1Char('\n') + damagedReleaseNote(name));
    } else {
        data.currentRelease = blankRelease();
        data.warnings.append(release.status.error);
    }
    return Started(std::move(data));
}

} // namespace zpv
