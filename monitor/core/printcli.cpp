/*
 * Runs the command-line print: it picks the target (the default printer, or a PDF file made
 * absolute), then either prints the result list of a race read from the database, or takes the
 * release up from its files and journal and prints one of its lists. Each path reports on standard
 * output when printed and hands its fault to commandFailed. The release's files are only read.
 */
#include "printcli.h"

#include "commandlinerelease.h"
#include "printjobs.h"
#include "racestate.h"
#include "rootfolder.h"

#include <QFileInfo>

namespace zpv {

namespace {

// Maps the --print name to a list. Only "missing" and "basketing" are matched; any other name, the
// empty one included, gives the clocking list. "result" never gets here, because runPrintCommand
// sends it elsewhere first.
ReleaseListKind kindOf(const QString &name)
{
    if (name == QLatin1String("missing"))
        return ReleaseListKind::Missing;
    if (name == QLatin1String("basketing"))
        return ReleaseListKind::Basketing;
    return ReleaseListKind::Clocking;
}

int printReleaseListCommand(const MonitorOptions &options, const PrintTarget &target)
{
    // The release is taken up as the monitor takes up its release at start:
    // the lists read from its files with what its journal holds beyond them,
    // nothing written back.
    const ValueResult<std::unique_ptr<CommandLineRelease>> taken =
        CommandLineRelease::takeUp(options.release, options.root, options.rootGiven);
    // The release could not be taken up (no such release, or its files unreadable): nothing is
    // printed.
    if (!taken)
        return commandFailed(taken.error);
    const RaceState &state = taken.value->state();
    for (const QString &warning : state.startupWarnings())
        printLine(stderr, QStringLiteral("monitor: warning: ") + warning);
    const JournalAhead &ahead = state.journalAhead();
    // The three counts are summed, so any one of them being non-zero (say 2 arrivals and 0 of the
    // rest) is enough for the warning that the list differs from the files.
    if (ahead.arrivals + ahead.strays + ahead.emptiedArrivals > 0)
        printLine(stderr, QStringLiteral("monitor: warning: the list includes what the race "
                                         "journal holds beyond the files of %1, as the monitor "
                                         "shows it; the files stay behind until the release is "
                                         "chosen in the monitor (Select Race).")
                              .arg(taken.value->location().fileName));

    const ReleaseListKind kind = kindOf(options.print);
    // Prints from the taken-up state, not from the files, so the journal's extra arrivals are on
    // the page.
    const Result printed = printReleaseListTo(kind, state, target);
    if (!printed)
        return commandFailed(printed.error);
    printLine(stdout,
              QStringLiteral("The %1 of %2 was printed to %3.")
                  .arg(listName(kind), taken.value->location().fileName, target.description()));
    return 0;
}

int printRaceResultCommand(const MonitorOptions &options, const PrintTarget &target)
{
    // The database is opened from the root folder; a non-empty error() means it could not be used.
    DatabaseConnection database(options.root);
    if (!database.error().isEmpty())
        return commandFailed(database.error());
    // No release is passed, so the release the race was made from is looked up in the root's
    // release folder to seal the list.
    const ValueResult<PrintedRace> printed = printRaceResultTo(
        database.db(), releaseFolder(options.root), options.race, std::nullopt, target);
    if (!printed)
        return commandFailed(printed.error);
    printLine(stdout, QStringLiteral("The result list of race %1 (%2 pigeons classified) was "
                                     "printed to %3.")
                          .arg(printed.value.raceId)
                          .arg(printed.value.classified)
                          .arg(target.description()));
    return 0;
}

} // namespace

int runPrintCommand(const MonitorOptions &options)
{
    // A relative --pdf path is made absolute against the current folder, so the message at the end
    // names the full path.
    const PrintTarget target{options.pdf.isEmpty() ? QString()
                                                   : QFileInfo(options.pdf).absoluteFilePath()};
    // Checked before anything is loaded: with no printer and no --pdf the command stops at once.
    if (!target.toPdf() && !defaultPrinterAvailable())
        return commandFailed(
            QStringLiteral("No printer is installed; give --pdf FILE to save the list "
                           "as a PDF file."));
    if (options.print == QLatin1String("result"))
        return printRaceResultCommand(options, target);
    return printReleaseListCommand(options, target);
}

} // namespace zpv
