#pragma once

#include "result.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdio>
#include <memory>

// What the monitor's commands without a window share: their output, the
// database on a connection of their own, and a release named on the command
// line taken up as Select Race takes it up.

namespace zpv {

class RaceState;

// `text` and a line end on `stream`.
void printLine(FILE *stream, const QString &text);
// "monitor: <message>" on standard error; returns the exit status 1.
int commandFailed(const QString &message);

// Where the release file named on the command line is.
struct ReleaseLocation
{
    QString root;     // the data root whose release folder holds it
    QString fileName; // its name in that folder, in the case it has on disk
};
// `argument` is a release file's path, or the name of a release file in the
// release folder of `root` found without regard to case. A path in a folder
// called LOSSING belongs to the root above it unless `rootGiven`; a path
// elsewhere than the root's release folder is refused.
ValueResult<ReleaseLocation> locateReleaseFile(const QString &argument, const QString &root,
                                               bool rootGiven);

// The database of `root` under a connection of its own, closed on leaving.
class DatabaseConnection
{
public:
    explicit DatabaseConnection(const QString &root);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    QString error() const { return m_error; } // empty when open
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QString m_error;
    QSqlDatabase m_db;
};

// A release named on the command line, taken up as the monitor takes up its
// release: its release file read, the database of its data root opened and
// the race state holding its lists, with what the journal holds beyond the
// files. The state is read-only: nothing is written back, not the release's
// files, nor the release the monitor remembers.
class CommandLineRelease
{
public:
    // A failure names the fault (no such release file, a file that cannot
    // be read, a database that does not open).
    static ValueResult<std::unique_ptr<CommandLineRelease>>
    takeUp(const QString &argument, const QString &root, bool rootGiven);
    ~CommandLineRelease();
    CommandLineRelease(const CommandLineRelease &) = delete;
    CommandLineRelease &operator=(const CommandLineRelease &) = delete;

    const ReleaseLocation &location() const { return m_location; }
    RaceState &state() { return *m_state; }

private:
    explicit CommandLineRelease(const ReleaseLocation &location);

    ReleaseLocation m_location;
    DatabaseConnection m_database; // outlives the state, which holds a handle to it
    std::unique_ptr<RaceState> m_state;
};

} // namespace zpv
