#include "printcli.h"

#include "printjobs.h"
#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

#include <cstdio>

namespace zpv {

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

int failed(const QString &message)
{
    printLine(stderr, QStringLiteral("monitor: ") + message);
    return 1;
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

ReleaseListKind kindOf(const QString &name)
{
    if (name == QLatin1String("missing"))
        return ReleaseListKind::Missing;
    if (name == QLatin1String("basketing"))
        return ReleaseListKind::Basketing;
    return ReleaseListKind::Clocking;
}

// The database of `root` under a connection of its own, closed on leaving.
class DatabaseConnection
{
public:
    explicit DatabaseConnection(const QString &root)
        : m_name(QStringLiteral("zpv-print-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        DatabaseOpenResult opened = OpenRaceDatabase(root, m_name);
        m_error = opened.error;
        m_db = opened.db;
    }
    ~DatabaseConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    QString error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QString m_error;
    QSqlDatabase m_db;
};

int printReleaseListCommand(const MonitorOptions &options, const PrintTarget &target)
{
    const ValueResult<ReleaseLocation> located =
        locateReleaseFile(options.release, options.root, options.rootGiven);
    if (!located)
        return failed(located.error);
    const QString folder = releaseFolder(located.value.root);
    const ReleaseReadResult read = ReadRelease(folder, located.value.fileName);
    if (!read.status)
        return failed(read.status.error);

    DatabaseConnection database(located.value.root);
    if (!database.error().isEmpty())
        return failed(database.error());
    // The release is taken up as the monitor takes up its release at start:
    // the lists read from its files, nothing written back.
    StartupData data;
    data.rootPath = located.value.root;
    data.db = database.db();
    data.currentRelease = read.release;
    const RaceState state(std::move(data));
    for (const QString &warning : state.startupWarnings())
        printLine(stderr, QStringLiteral("monitor: warning: ") + warning);

    const ReleaseListKind kind = kindOf(options.print);
    const Result printed = printReleaseListTo(kind, state, target);
    if (!printed)
        return failed(printed.error);
    printLine(stdout, QStringLiteral("The %1 of %2 was printed to %3.")
                          .arg(listName(kind), located.value.fileName, target.description()));
    return 0;
}

int printRaceResultCommand(const MonitorOptions &options, const PrintTarget &target)
{
    DatabaseConnection database(options.root);
    if (!database.error().isEmpty())
        return failed(database.error());
    const ValueResult<PrintedRace> printed = printRaceResultTo(
        database.db(), releaseFolder(options.root), options.race, std::nullopt, target);
    if (!printed)
        return failed(printed.error);
    printLine(stdout, QStringLiteral("The result list of race %1 (%2 pigeons classified) was "
                                     "printed to %3.")
                          .arg(printed.value.raceId)
                          .arg(printed.value.classified)
                          .arg(target.description()));
    return 0;
}

} // namespace

ValueResult<ReleaseLocation> locateReleaseFile(const QString &argument, const QString &root,
                                               bool rootGiven)
{
    const QString given = argument.trimmed();
    if (given.isEmpty())
        return Result::failure(QStringLiteral("No release file was named."));
    const bool isPath = given.contains(QLatin1Char('/')) || given.contains(QLatin1Char('\\'));
    if (!isPath) {
        const QString folder = releaseFolder(root);
        const QString path = resolvePath(folder, given);
        if (!QFileInfo(path).isFile())
            return Result::failure(QStringLiteral("There is no release file %1 in %2.")
                                       .arg(given, QDir::toNativeSeparators(folder)));
        return ReleaseLocation{root, QFileInfo(path).fileName()};
    }

    // Like every name under the root, the path is found without regard to case.
    QFileInfo file(QDir::fromNativeSeparators(given));
    if (!file.exists()) {
        const QString absolute = QDir::cleanPath(file.absoluteFilePath());
        file = QFileInfo(resolvePath(QDir::rootPath(), absolute.mid(QDir::rootPath().size())));
    }
    if (!file.isFile())
        return Result::failure(QStringLiteral("The release file %1 does not exist.")
                                   .arg(QDir::toNativeSeparators(given)));
    const QString folder = file.absolutePath();
    QString owner = root;
    if (!rootGiven &&
        QFileInfo(folder).fileName().compare(QStringLiteral("LOSSING"), Qt::CaseInsensitive) == 0)
        owner = QFileInfo(folder).absolutePath();
    if (!sameFolder(folder, releaseFolder(owner)))
        return Result::failure(
            QStringLiteral("%1 is not in the release folder %2; give --root for the data root "
                           "that holds it.")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                     QDir::toNativeSeparators(releaseFolder(owner))));
    return ReleaseLocation{owner, file.fileName()};
}

int runPrintCommand(const MonitorOptions &options)
{
    const PrintTarget target{options.pdf.isEmpty() ? QString()
                                                   : QFileInfo(options.pdf).absoluteFilePath()};
    if (!target.toPdf() && !defaultPrinterAvailable())
        return failed(QStringLiteral("No printer is installed; give --pdf FILE to save the list "
                                     "as a PDF file."));
    if (options.print == QLatin1String("result"))
        return printRaceResultCommand(options, target);
    return printReleaseListCommand(options, target);
}

} // namespace zpv
