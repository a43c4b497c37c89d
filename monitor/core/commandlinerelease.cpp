/*
 * Turns a release named on the command line into a loaded, read-only race state for the commands
 * that run without a window. locateReleaseFile decides whether the argument is a bare name, looked
 * up in the root's release folder, or a path whose folder must be the release folder of its owning
 * root. takeUp then reads the release file, opens the database on a connection of its own and
 * builds a RaceState over that connection's handle. The state is destroyed before the
 * DatabaseConnection member because members are destroyed in reverse order of declaration.
 * printLine and commandFailed give the commands their output and exit status.
 */
#include "commandlinerelease.h"

#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace zpv {

namespace {

// Compares canonical paths, so links and `..` are resolved first; a folder that does not exist has
// an empty canonical path and never counts as the same.
bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

int commandFailed(const QString &message)
{
    printLine(stderr, QStringLiteral("monitor: ") + message);
    return 1;
}

ValueResult<ReleaseLocation> locateReleaseFile(const QString &argument, const QString &root,
                                               bool rootGiven)
{
    const QString given = argument.trimmed();
    if (given.isEmpty())
        return Result::failure(QStringLiteral("No release file was named."));
    // A slash or backslash makes the argument a path: "r1.los" is looked up by name, "x/r1.los" as
    // a path.
    const bool isPath = given.contains(QLatin1Char('/')) || given.contains(QLatin1Char('\\'));
    if (!isPath) {
        const QString folder = releaseFolder(root);
        const QString path = resolvePath(folder, given);
        if (!QFileInfo(path).isFile())
            return Result::failure(QStringLiteral("There is no release file %1 in %2.")
                                       .arg(given, QDir::toNativeSeparators(folder)));
        // The name comes from the resolved path, not from the argument, so the location keeps the
        // case found on disk.
        return ReleaseLocation{root, QFileInfo(path).fileName()};
    }

    // Like every name under the root, the path is found without regard to case.
    QFileInfo file(QDir::fromNativeSeparators(given));
    // A path that does not exist as written is made absolute and cleaned, then resolved again from
    // the filesystem root: on Unix "/data/Lossing/R1.los" resolves "data/Lossing/R1.los" from "/".
    if (!file.exists()) {
        const QString absolute = QDir::cleanPath(file.absoluteFilePath());
        file = QFileInfo(resolvePath(QDir::rootPath(), absolute.mid(QDir::rootPath().size())));
    }
    if (!file.isFile())
        return Result::failure(QStringLiteral("The release file %1 does not exist.")
                                   .arg(QDir::toNativeSeparators(given)));
    const QString folder = file.absolutePath();
    QString owner = root;
    // Without --root, a file in a folder named LOSSING in any case belongs to that folder's
    // parent: "/d/lossing/r1.los" gives the owner "/d".
    if (!rootGiven &&
        QFileInfo(folder).fileName().compare(QStringLiteral("LOSSING"), Qt::CaseInsensitive) == 0)
        owner = QFileInfo(folder).absolutePath();
    // The file's folder must then be the owner's release folder itself; a subfolder or any other
    // folder is refused.
    if (!sameFolder(folder, releaseFolder(owner)))
        return Result::failure(
            QStringLiteral("%1 is not in the release folder %2; give --root for the data root "
                           "that holds it.")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                     QDir::toNativeSeparators(releaseFolder(owner))));
    return ReleaseLocation{owner, file.fileName()};
}

DatabaseConnection::DatabaseConnection(const QString &root)
    : m_name(QStringLiteral("zpv-command-") + QUuid::createUuid().toString(QUuid::Id128))
{
    const ValueResult<QSqlDatabase> opened = OpenRaceDatabase(root, m_name);
    // The error is copied either way; it stays empty when the database opened.
    m_error = opened.error;
    m_db = opened.value;
}

DatabaseConnection::~DatabaseConnection()
{
    m_db.close();
    // The handle is dropped before removeDatabase so no handle held by this object still refers to
    // the connection when it is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

CommandLineRelease::CommandLineRelease(const ReleaseLocation &location)
    : m_location(location), m_database(location.root)
{
}

CommandLineRelease::~CommandLineRelease() = default;

ValueResult<std::unique_ptr<CommandLineRelease>>
CommandLineRelease::takeUp(const QString &argument, const QString &root, bool rootGiven)
{
    const ValueResult<ReleaseLocation> located = locateReleaseFile(argument, root, rootGiven);
    if (!located)
        return Result::failure(located.error);
    // The release file is read before any database connection is made, so an unreadable file fails
    // without opening one.
    const ReleaseReadResult read =
        ReadRelease(releaseFolder(located.value.root), located.value.fileName);
    if (!read.status)
        return Result::failure(read.status.error);

    // Built with new because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<CommandLineRelease> taken(new CommandLineRelease(located.value));
    // Returning here destroys `taken`, which closes and removes the connection it opened.
    if (!taken->m_database.error().isEmpty())
        return Result::failure(taken->m_database.error());
    // As the monitor takes up its release at start, the journal replayed
    // into the lists, but read-only: nothing saved, marked or remembered.
    StartupData data;
    data.rootPath = located.value.root;
    data.db = taken->m_database.db();
    data.currentRelease = read.release;
    // The state gets a copy of the connection's handle; it stays usable because m_database
    // outlives m_state.
    taken->m_state = std::make_unique<RaceState>(std::move(data), ReleaseAccess::ReadOnly);
    return ValueResult<std::unique_ptr<CommandLineRelease>>(std::move(taken));
}

} // namespace zpv
