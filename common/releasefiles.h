#pragma once

#include "racetypes.h"
#include "result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Reading and writing the four files of a release in the release folder
// (<root>/LOSSING): release (*.LOS), basket (*.BIN), arrivals (*.AAN) and
// strays (*.VRE), byte for byte in the stored format; and the sort and
// search of a pigeon list by band code.
//
// File names are matched without regard to case. Every save is atomic (a
// temporary file renamed over the old one) and reports failure. A stored
// file name that is not a plain name of the release folder (a path
// separator, "." or "..") is refused, so a release file cannot make the
// programs write elsewhere.

namespace zpv {

// Result of reading a basket/arrival or stray file.
template <typename List> struct ListReadResult
{
    List list;              // element 0 empty, whole records from element 1
    qint32 storedCount = 0; // the count written at the start of the file
    // Shorter than its count (the whole records are read), or a negative
    // count (nothing is read).
    bool damaged = false;
    bool existed = false; // the file was there
    Result status;        // not ok when the file could not be read at all
};

// The release read from `fileName` in `releaseFolder`. A missing file gives
// the blank release (PlaceName "Geen lossingsdata aanwezig !"). A file that is
// present but cannot be read whole gives ok = false with a message naming it,
// and the blank release.
struct ReleaseReadResult
{
    ReleaseInfo release;
    bool existed = false;
    Result status;
};
ReleaseReadResult ReadRelease(const QString &releaseFolder, const QString &fileName);
ReleaseInfo blankRelease();
// The release of a damaged release file, known by its name alone: a blank
// release whose basket and arrival files are those of `fileName`, so that
// its arrivals and journal go on where they were ("BASKET.LOS" ->
// "BASKET.BIN", "BASKET.AAN").
ReleaseInfo releaseNamedAfter(const QString &fileName);
// What is said of such a release beside the damage found.
QString damagedReleaseNote(const QString &fileName);

// Release, stray and basket names are formed from BasketFile/ArrivalFile by
// replacing the last three characters ("BASKET.BIN" -> "BASKET.LOS").
QString releaseFileName(const ReleaseInfo &release); // empty when BasketFile < 3 chars
QString strayFileName(const ReleaseInfo &release);   // empty when BasketFile < 3 chars
QString replaceLastThree(const QString &name, const QString &with);

// Writes `release` to its release file. Does nothing (and succeeds) when
// BasketFile is shorter than three characters.
Result WriteRelease(const QString &releaseFolder, const ReleaseInfo &release);

// The training release made now: today's date, "TRAINING", id 127,
// training.BIN / training.AAN; SpareText is kept from `previous`. Written to
// training.LOS.
ReleaseInfo makeTrainingRelease(const ReleaseInfo &previous);
ReleaseInfo makeTrainingRelease(const ReleaseInfo &previous, const QDateTime &now);
// `current` becomes the training release even when writing it fails.
Result NewTrainingRelease(const QString &releaseFolder, ReleaseInfo &current);

// Writes `bytes` to `path` (exactly that path) through a temporary file
// renamed over it, so a reader sees the old file or the new one, never a
// part; a short write is caught before the rename.
Result saveFileAtomically(const QString &path, const QByteArray &bytes);

// Byte encodings of the files (used by the savers and by tests/tools).
QByteArray encodeRelease(const ReleaseInfo &release);
// The release held by the bytes of a release file (ReadRelease reads the
// file through it); fails when the bytes end before the release does. Bytes
// after the release are ignored.
ValueResult<ReleaseInfo> decodeRelease(QByteArrayView bytes);
QByteArray encodePigeonList(const PigeonList &list); // count + elements 1..n
QByteArray encodeStrayList(const StrayList &list);   // count + elements 1..n
ListReadResult<PigeonList> decodePigeonList(const QByteArray &bytes);
ListReadResult<StrayList> decodeStrayList(const QByteArray &bytes);

// Saves elements 1..n of `list` to `fileName` (basket or arrival file). An
// empty file name does nothing and succeeds.
Result SavePigeonList(const QString &releaseFolder, const QString &fileName,
                      const PigeonList &list);
inline Result SaveArrivalList(const QString &releaseFolder, const QString &fileName,
                              const PigeonList &list)
{
    return SavePigeonList(releaseFolder, fileName, list);
}
// Saves the stray list under the release's stray file name; nothing when
// BasketFile is shorter than three characters.
Result SaveStrayList(const QString &releaseFolder, const ReleaseInfo &release,
                     const StrayList &list);

ListReadResult<PigeonList> readPigeonFile(const QString &releaseFolder, const QString &fileName);
ListReadResult<StrayList> readStrayFile(const QString &releaseFolder, const QString &fileName);

// Rebuilds the pigeon and arrival lists of `release` from its files: the
// basket sorted by band code, the arrivals in order, and every arrival's
// time copied to its pigeon. The arrival file is the authority for who
// arrived: a basket entry marked arrived without an arrival record is
// cleared (a save cut between the two files leaves no pigeon stuck as
// arrived without an arrival). Missing files give empty lists; damaged
// files are read as far as whole records go and reported in `warnings`.
struct ReleaseLists
{
    PigeonList pigeons{PigeonEntry{}};
    PigeonList arrivals{PigeonEntry{}};
    QStringList warnings;
    bool basketDamaged = false;
    bool arrivalsDamaged = false;
    // Basket entries whose arrival mark or time the arrival file changed
    // (the basket file is behind the arrival file).
    int marksChanged = 0;
};
ReleaseLists LoadReleaseLists(const QString &releaseFolder, const ReleaseInfo &release);

// Sorts elements 1..n ascending by ELCode (diminishing-increment insertion sort).
void SortPigeonList(PigeonList &list);
// Index (1..n) of the entry whose ELCode equals `code` as 8-character texts,
// or -1. A blank code never matches.
int FindPigeon(const PigeonList &list, const QString &code);

} // namespace zpv
