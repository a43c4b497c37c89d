// perchup: loads the basketed pigeons into the electronic race clock, from
// its window or (--upload) from the command line.

#include "diagnosticlog.h"
#include "frmupload.h"
#include "perchupoptions.h"
#include "quitsignals.h"
#include "uploadcommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const zpv::PerchupOptions options = zpv::parsePerchupOptions(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "perchup: %s\n\n%s", qPrintable(options.error),
                     qPrintable(options.helpText));
        return zpv::ExitFailed;
    }
    if (options.showHelp) {
        std::printf("%s", qPrintable(options.helpText));
        return 0;
    }

    // An upload that failed is still in the day's log of the data root
    // (only in a root that is there: a wrong --root makes no folders).
    const auto installLog = [&options] {
        if (QFileInfo(options.root).isDir())
            zpv::DiagnosticLog::install(options.root, QStringLiteral("perchup"));
    };
    if (options.upload) {
        // No window, so no display is needed.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("perchup"));
        installLog();
        return zpv::runUploadCommand(options);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("perchup"));
    installLog();
    zpv::FrmUpload window(options.root, options.portOverride);
    // Ctrl-C or SIGTERM: cancel as the Cancel button does, then end.
    zpv::QuitSignalWatcher quitWatcher;
    QObject::connect(&quitWatcher, &zpv::QuitSignalWatcher::quitRequested, &window, [&window] {
        window.cancelUpload();
        window.close();
    });
    window.show();
    return QApplication::exec();
}
