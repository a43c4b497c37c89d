#pragma once

#include "racetypes.h"
#include "releaselists.h"
#include "result.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// Printing a list, the same for the windows and the command line: to the
// system's default printer, or to a PDF file (A4 portrait with margins of
// 10 mm, so a full page holds 71 lines).

namespace zpv {

class RaceState;

struct PrintTarget
{
    QString pdfFile; // empty: the default printer

    bool toPdf() const { return !pdfFile.isEmpty(); }
    // "the printer NAME" or the PDF file's path, for messages.
    QString description() const;
};

// Whether the system has a default printer.
bool defaultPrinterAvailable();

// The list `kind` of the current release of `state`.
Result printReleaseListTo(ReleaseListKind kind, const RaceState &state, const PrintTarget &target);

// The result list of race `raceId` (0: the newest race), sealed with the
// journal and arrival file of `release` when given, else of the release in
// `releaseFolder` that the race was made from.
struct PrintedRace
{
    qint32 raceId = 0;
    int classified = 0;
};
ValueResult<PrintedRace> printRaceResultTo(const QSqlDatabase &db, const QString &releaseFolder,
                                           qint32 raceId, const std::optional<ReleaseInfo> &release,
                                           const PrintTarget &target);

// What each list is called in messages ("clocking list").
QString listName(ReleaseListKind kind);

} // namespace zpv
