#include "makeracecli.h"

#include "commandlinerelease.h"
#include "racelookup.h"
#include "racestate.h"

#include <QFileInfo>

namespace zpv {

int runMakeRaceCommand(const MonitorOptions &options)
{
    const ValueResult<std::unique_ptr<CommandLineRelease>> taken =
        CommandLineRelease::takeUp(options.makeRace, options.root, options.rootGiven);
    if (!taken)
        return commandFailed(taken.error);
    RaceState &state = taken.value->state();
    for (const QString &warning : state.startupWarnings())
        printLine(stderr, QStringLiteral("monitor: warning: ") + warning);
    const ReleaseInfo &release = state.CurrentRelease();
    const QString named =
        QStringLiteral("%1 %2 (%3)")
            .arg(release.PlaceName, release.Datum, taken.value->location().fileName);

    // Official flights makes the race from the files after its take-up has
    // saved what the journal held beyond them. This take-up saves nothing,
    // so files behind the journal would give another race than the window's.
    const JournalAhead &ahead = state.journalAhead();
    const QString journal = QFileInfo(state.journalPath()).fileName();
    const QString takeUpFirst =
        QStringLiteral("No race was made. Choose the release in the monitor (Select Race), which "
                       "brings its files up to the journal, then run this command again.");
    if (ahead.arrivals > 0)
        return commandFailed(QStringLiteral("The race journal %1 of %2 holds %3 arrival(s) that "
                                            "its arrival file %4 does not hold yet, so a race "
                                            "made from the files would leave them out. %5")
                                 .arg(journal, named)
                                 .arg(ahead.arrivals)
                                 .arg(release.ArrivalFile, takeUpFirst));
    if (ahead.emptiedArrivals > 0)
        return commandFailed(QStringLiteral("The race journal %1 of %2 says its arrivals were "
                                            "emptied after the files were last saved, but its "
                                            "arrival file %3 still holds %4 arrival(s). %5")
                                 .arg(journal, named, release.ArrivalFile)
                                 .arg(ahead.emptiedArrivals)
                                 .arg(takeUpFirst));

    // A second race of the same release only when asked for, as the window
    // makes one only when the operator says Yes.
    const ValueResult<std::optional<qint32>> made = findRaceOfRelease(state.database(), release);
    if (!made)
        return commandFailed(QStringLiteral("No race was made: %1").arg(made.error));
    if (made.value && !options.again)
        return commandFailed(QStringLiteral("A race of %1 was already made (race %2); give --again "
                                            "to make another one.")
                                 .arg(named)
                                 .arg(*made.value));

    const RaceResult result = state.MakeRace(release.ArrivalFile);
    if (!result)
        return commandFailed(result.error); // it already says that nothing was written
    printLine(stdout, QStringLiteral("Race %1 of %2 was made: %3 pigeons classified.")
                          .arg(result.raceId)
                          .arg(named)
                          .arg(result.classified));
    return 0;
}

} // namespace zpv
