#include "printjobs.h"

#include "racejournal.h"
#include "raceresultlist.h"
#include "raceresultsheet.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDateTime>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <functional>

namespace zpv {

namespace {

using DrawPages = std::function<Result(QPagedPaintDevice &)>;

// Runs draw on an A4 portrait PDF writer with 10 mm margins. QSaveFile writes to a temporary file
// and replaces the target only on commit(), so a failure keeps whatever file was there before.
Result printToPdf(const QString &path, const QString &title, const DrawPages &draw)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Written whole or not at all: a failed print never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(
            QStringLiteral("%1 could not be written: %2").arg(shown, file.errorString()));
    Result printed;
    {
        // The writer lives only in this block. It is gone before the file is cancelled or
        // committed, so nothing of it is written afterwards.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("ZPV monitor"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        printed = draw(writer);
    }
    if (!printed) {
        // Drops the temporary file. The path keeps its earlier contents, or stays absent.
        file.cancelWriting();
        return Result::failure(QStringLiteral("%1 was not written: %2").arg(shown, printed.error));
    }
    // commit() can still fail after a good draw, for example when the file cannot be moved into
    // place; the error is reported the same way.
    if (!file.commit())
        return Result::failure(
            QStringLiteral("%1 could not be written: %2").arg(shown, file.errorString()));
    return printed;
}

// Uses the system's default printer at the time of the call. A missing printer is an error here as
// well, even though callers check it first.
Result printToDefaultPrinter(const QString &title, const DrawPages &draw)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return Result::failure(QStringLiteral("No printer is installed."));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    // Not full-page: the printer's own margins apply, and drawing stays within its printable area.
    printer.setFullPage(false);
    const Result printed = draw(printer);
    if (!printed)
        return Result::failure(QStringLiteral("The printer %1 did not print: %2")
                                   .arg(info.printerName(), printed.error));
    // A draw that reported success can still leave the printer in its error state, so that state
    // is checked after drawing.
    if (printer.printerState() == QPrinter::Error)
        return Result::failure(QStringLiteral("The printer %1 reported an error while printing.")
                                   .arg(info.printerName()));
    return printed;
}

// An empty pdfFile means the printer; otherwise the PDF file.
Result print(const PrintTarget &target, const QString &title, const DrawPages &draw)
{
    return target.toPdf() ? printToPdf(target.pdfFile, title, draw)
                          : printToDefaultPrinter(title, draw);
}

} // namespace

QString PrintTarget::description() const
{
    if (toPdf())
        return QDir::toNativeSeparators(pdfFile);
    // The printer's name is read at call time, so it follows the current default printer.
    return QStringLiteral("the printer %1").arg(QPrinterInfo::defaultPrinter().printerName());
}

bool defaultPrinterAvailable()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

QString listName(ReleaseListKind kind)
{
    switch (kind) {
    case ReleaseListKind::Clocking:
        return QStringLiteral("clocking list");
    case ReleaseListKind::Missing:
        return QStringLiteral("missing-pigeons list");
    case ReleaseListKind::Basketing:
        return QStringLiteral("basketing list");
    }
    // Reached only by a value outside the three kinds, which gets an empty name.
    return {};
}

Result printReleaseListTo(ReleaseListKind kind, const RaceState &state, const PrintTarget &target)
{
    const ReleaseInfo &release = state.CurrentRelease();
    // Becomes the document's title, for example "Noyon 09-05-2026 - clocking list".
    const QString title = release.PlaceName.trimmed() + QStringLiteral(" ") + release.Datum +
                          QStringLiteral(" - ") + listName(kind);
    // The lambda takes state by reference. print() calls it before returning, so state outlives
    // it.
    return print(target, title,
                 [&](QPagedPaintDevice &device) { return printReleaseList(kind, state, device); });
}

ValueResult<PrintedRace> printRaceResultTo(const QSqlDatabase &db, const QString &releaseFolder,
                                           qint32 raceId, const std::optional<ReleaseInfo> &release,
                                           const PrintTarget &target)
{
    // A failed load (no such race, or a database error) is returned as it is.
    const ValueResult<RaceResultSheet> sheet = loadRaceResultSheet(db, raceId);
    if (!sheet)
        return Result(sheet);
    // A release the caller passes wins over the search. A race whose release is not found still
    // prints, but its seals hold only the print time.
    const std::optional<ReleaseInfo> source =
        release ? release : findRaceRelease(releaseFolder, sheet.value);

    RaceResultSeals seals;
    seals.printedAt = QDateTime::currentDateTime();
    if (source) {
        seals.releaseFileName = releaseFileName(*source);
        // The journal is located from the release's basket file in the release folder, and the
        // arrivals from its arrival file resolved against that folder.
        seals.journal = sealFile(RaceJournal::pathFor(releaseFolder, source->BasketFile));
        seals.arrivals = sealFile(resolvePath(releaseFolder, source->ArrivalFile));
    }
    const QString title =
        QStringLiteral("%1 %2 - race result").arg(sheet.value.releasePoint, sheet.value.Datum);
    const Result printed = print(target, title, [&](QPagedPaintDevice &device) {
        return printRaceResult(sheet.value, seals, device);
    });
    if (!printed)
        return printed;
    // The race id is taken from the sheet, so a request for race 0 reports the id of the race that
    // was actually printed. The number classified is the count of the sheet's lines.
    return PrintedRace{sheet.value.raceId, int(sheet.value.lines.size())};
}

} // namespace zpv
