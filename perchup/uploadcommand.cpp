/*
 * Runs one clock upload without a window. ClockUploader does the work and a QuitSignalWatcher
 * turns SIGINT or SIGTERM into its cancel. Progress lines go to standard output. The finished
 * report picks the exit code and the messages, then leaves the event loop.
 */
#include "uploadcommand.h"

#include "clocksettings.h"
#include "clockuploader.h"
#include "quitsignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace zpv {

namespace {

// Every message goes to standard error with the program's prefix, which keeps standard output for
// the progress lines alone.
void say(const QString &text)
{
    std::fprintf(stderr, "perchup: %s\n", qPrintable(text));
}

} // namespace

int runUploadCommand(const PerchupOptions &options)
{
    ClockUploader uploader;
    QuitSignalWatcher quitWatcher;
    QObject::connect(&quitWatcher, &QuitSignalWatcher::quitRequested, &uploader,
                     &ClockUploader::cancel);
    // Flushed after each line so a reader at the other end of a pipe sees each pigeon as it is
    // sent.
    QObject::connect(&uploader, &ClockUploader::progress, [](int pigeon, int count) {
        std::printf("%d/%d\n", pigeon, count);
        std::fflush(stdout);
    });

    // Stays ExitFailed unless the finished handler sets another code.
    int exitCode = ExitFailed;
    // If finished fires inside UploadToClock, exit() runs before any loop exists and does nothing;
    // this flag then skips exec(), which would otherwise never return.
    bool ended = false;
    QObject::connect(&uploader, &ClockUploader::finished, [&](const ClockUploader::Report &r) {
        ended = true;
        switch (r.end) {
        case ClockUploader::End::Completed:
            exitCode = ExitUploaded;
            if (r.count == 0)
                say(QStringLiteral("the basket holds no pigeons: the clock was told 0000"));
            break;
        case ClockUploader::End::Cancelled:
            exitCode = ExitCancelled;
            say(QStringLiteral("upload cancelled after %1 of %2 pigeons").arg(r.sent).arg(r.count));
            break;
        case ClockUploader::End::Failed:
            exitCode = ExitFailed;
            say(r.detail.isEmpty() ? r.result.error
                                   : QStringLiteral("%1 (%2)").arg(r.result.error, r.detail));
            break;
        }
        for (const QString &warning : r.result.warnings)
            say(warning);
        QCoreApplication::exit(exitCode);
    });

    const ClockPortSettings stored = readClockSettings();
    // A non-empty --port wins over the stored port, while the line settings always come from
    // storage.
    uploader.UploadToClock({options.portOverride.isEmpty() ? stored.port : options.portOverride,
                            stored.line, clockBasketPath(options.root)});
    if (!ended)
        QCoreApplication::exec();
    return exitCode;
}

} // namespace zpv
