#include "skyloftapp.h"

#include "diagnosticlog.h"
#include "frmklt.h"
#include "listpages.h"
#include "rootfolder.h"
#include "skyloftoptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace zpv::skyloft {

namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Publishing faults and pages written stay in the day's log of the data
// root (only in a root that is there: a wrong --root makes no folders).
void installLog(const QString &root)
{
    if (QFileInfo(root).isDir())
        DiagnosticLog::install(root, QStringLiteral("skyloft"));
}

} // namespace

int runSkyloft(int argc, char **argv)
{
    const SkyloftOptions options = parseSkyloftOptions(argumentList(argc, argv));
    if (options.showHelp) {
        QTextStream(stdout) << options.helpText;
        return ExitWritten;
    }
    if (!options.error.isEmpty()) {
        QTextStream(stderr) << "skyloft: " << options.error << "\n\n" << options.helpText;
        return ExitError;
    }
    if (options.page) {
        // A script needs no window system.
        QCoreApplication app(argc, argv);
        installLog(options.root);
        return runPageCommand(options, QCoreApplication::applicationDirPath());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skyloft"));
    installLog(options.root);
    FrmKLT window(pages::skyloftDatabasePath(QCoreApplication::applicationDirPath(), options.root),
                  releaseFolder(options.root));
    window.show();
    return QApplication::exec();
}

} // namespace zpv::skyloft
