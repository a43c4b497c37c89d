/*
 * Builds the confirmation texts that destructive commands show, and gives nothing back when there
 * is nothing to lose. The erase question checks which of six fixed basket and training file names
 * exist in the release folder. The reset question looks at the in-memory arrival list. The
 * basketing question reads BASKET.AAN through readPigeonFile and counts its records. The
 * repeat-race question only formats a race key. None of these functions asks the user or deletes
 * anything itself.
 */
#include "lossquestions.h"

#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QFileInfo>

namespace zpv {

namespace {
// The arrival file of the basket release that basketing makes.
constexpr auto BasketArrivalFile = "BASKET.AAN";
} // namespace

const QStringList &eraseRaceFileNames()
{
    // The names are lower case; resolvePath locates the file on disk, and the name reported is the
    // one QFileInfo gives for the resolved path.
    static const QStringList names{
        QStringLiteral("basket.bin"),   QStringLiteral("basket.aan"),
        QStringLiteral("basket.vre"),   QStringLiteral("training.bin"),
        QStringLiteral("training.aan"), QStringLiteral("training.vre"),
    };
    return names;
}

QStringList eraseRaceFilesPresent(const QString &releaseFolder)
{
    QStringList present;
    for (const QString &name : eraseRaceFileNames()) {
        const QFileInfo file(resolvePath(releaseFolder, name));
        if (file.exists())
            present << file.fileName();
    }
    return present;
}

std::optional<QString> resetTimingQuestion(const RaceState &state)
{
    // The list keeps a placeholder entry at index 0, so a size of 1 means no arrivals; a size of 3
    // holds 2.
    if (state.ArrivalList().size() <= 1)
        return std::nullopt;
    const ReleaseInfo &release = state.CurrentRelease();
    return QStringLiteral("Do you want to reset the timing of the release [%1 %2] ?")
        .arg(release.PlaceName, release.Datum);
}

std::optional<QString> eraseRaceQuestion(const QString &releaseFolder)
{
    const QStringList present = eraseRaceFilesPresent(releaseFolder);
    if (present.isEmpty())
        return std::nullopt;
    return QStringLiteral("Do you want to erase the race ? These files will be deleted:\n\n%1")
        .arg(present.join(QStringLiteral(", ")));
}

int arrivalsInFile(const QString &releaseFolder, const QString &arrivalFile)
{
    if (arrivalFile.isEmpty())
        return 0;
    const ListReadResult<PigeonList> read = readPigeonFile(releaseFolder, arrivalFile);
    if (!read.existed)
        return 0;
    // The list read includes the index-0 entry, so the count is its size less one. A file that
    // exists but cannot be read gives -1, which basketingQuestion turns into its own question.
    return read.status ? int(read.list.size()) - 1 : -1;
}

std::optional<QString> basketingQuestion(const QString &releaseFolder)
{
    const QString file = QString::fromLatin1(BasketArrivalFile);
    const int arrivals = arrivalsInFile(releaseFolder, file);
    // Zero covers both a missing BASKET.AAN and one that holds no records.
    if (arrivals == 0)
        return std::nullopt;
    if (arrivals < 0)
        return QStringLiteral("The arrival file %1 of the last race cannot be read; it may still "
                              "hold arrivals. Basket anyway?")
            .arg(file);
    return QStringLiteral("The last race still holds %1 arrivals. Basket anyway?").arg(arrivals);
}

QString repeatRaceQuestion(qint32 raceId)
{
    return QStringLiteral("A race of this release was already made (race %1). Make another one?")
        .arg(raceId);
}

} // namespace zpv
