// zpvdb: makes the race database and a demo root, and shows release files.

#include "demo.h"
#include "rootfolder.h"
#include "schema.h"
#include "showfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Usage errors and failed commands share exit status 1, so a caller cannot tell them apart by
// status alone.
constexpr int UsageError = 1;
constexpr int Failed = 1;

// Printed to stderr when no command or an unknown one is given, and to stdout when help is asked
// for.
const char *const Usage =
    "Usage: zpvdb COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  init [--root DIR] [--force]               make an empty race database ZPV.MDB\n"
    "  demo [--root DIR] [--pigeons N] [--force] make a demo club on the root\n"
    "  show FILE [--root DIR]                    print a .LOS, .BIN, .AAN or .VRE file as JSON\n"
    "\n"
    "\"zpvdb COMMAND --help\" describes a command.\n";

// Every error line is prefixed with the program name.
void printError(const QString &message)
{
    QTextStream(stderr) << "zpvdb: " << message << '\n';
}

// Each command builds its own copy of this option because each has its own parser.
QCommandLineOption rootOption()
{
    return QCommandLineOption(
        QStringLiteral("root"),
        QStringLiteral("The data root (default: $ZPV_ROOT, else ~/zpv; c:\\zpv on Windows)."),
        QStringLiteral("DIR"));
}

// An explicit --root wins; otherwise the root comes from zpv::defaultRootPath().
QString rootFrom(const QCommandLineParser &parser, const QCommandLineOption &root)
{
    return parser.isSet(root) ? parser.value(root) : zpv::defaultRootPath();
}

int runInit(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("zpvdb init [--root DIR] [--force]\nMakes ZPV.MDB under the root with every "
                       "table the programs use, and the "
                       "release folder LOSSING."));
    parser.addHelpOption();
    const QCommandLineOption root = rootOption();
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace an existing database."));
    parser.addOptions({root, force});
    parser.process(arguments);
    // Any positional argument is rejected as a usage error rather than ignored.
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("init takes no arguments."));
        return UsageError;
    }
    // initRoot is called without a fill step, so the database gets the schema only.
    const zpv::ValueResult<QString> result =
        zpvdb::initRoot(rootFrom(parser, root), parser.isSet(force));
    if (!result.ok) {
        printError(result.error);
        return Failed;
    }
    QTextStream(stdout) << "Made " << QDir::toNativeSeparators(result.value) << '\n';
    return 0;
}

int runDemo(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("zpvdb demo [--root DIR] [--pigeons N] [--force]\nMakes a demo club on the "
                       "root: the database, ANTENNA.TXT and a training "
                       "release whose basket holds the active pigeons with a band."));
    parser.addHelpOption();
    const QCommandLineOption root = rootOption();
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace an existing database and ANTENNA.TXT."));
    // The default text gives the option a value even when --pigeons is absent, so toInt below
    // always has text to parse.
    const QCommandLineOption pigeons(QStringLiteral("pigeons"),
                                     QStringLiteral("Number of pigeons (default 300)."),
                                     QStringLiteral("N"), QStringLiteral("300"));
    parser.addOptions({root, force, pigeons});
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("demo takes no arguments."));
        return UsageError;
    }
    bool ok = false;
    const int count = parser.value(pigeons).toInt(&ok);
    // Rejects text that is not an integer, negative counts and counts above one million; "abc" or
    // "-5" both end with the usage status.
    if (!ok || count < 0 || count > 1000000) {
        printError(QStringLiteral("--pigeons wants a number from 0 to 1000000, not \"%1\".")
                       .arg(parser.value(pigeons)));
        return UsageError;
    }
    zpvdb::DemoOptions options;
    options.pigeons = count;
    options.force = parser.isSet(force);
    const QString rootPath = rootFrom(parser, root);
    const zpv::ValueResult<QString> result = zpvdb::makeDemo(rootPath, options);
    if (!result.ok) {
        printError(result.error);
        return Failed;
    }
    // Reports the root folder rather than result.value, the database path makeDemo returns.
    QTextStream(stdout) << "Made a demo club of " << count << " pigeons in "
                        << QDir::toNativeSeparators(rootPath) << '\n';
    return 0;
}

int runShow(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "zpvdb show FILE [--root DIR]\nPrints a release (.LOS), basket (.BIN), arrival (.AAN) or "
        "stray (.VRE) file as one JSON "
        "object. A FILE that is not found as given is looked for in the root's release folder.\n"
        "Exit status: 0 whole file, 3 damaged file (whole records shown), 2 unreadable file or "
        "unknown kind."));
    parser.addHelpOption();
    const QCommandLineOption root = rootOption();
    parser.addOption(root);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to show."));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    // A missing or extra FILE is reported with the unreadable status, as the help text describes.
    if (files.size() != 1) {
        printError(QStringLiteral("show wants one FILE."));
        return zpvdb::ShowUnreadable;
    }
    QString path = files.first();
    // Only a relative path that does not exist as given is tried inside the root's release folder.
    // If it is not found there either, the path as typed is kept, so showFile reports it under
    // that name.
    if (!QFileInfo::exists(path) && QFileInfo(path).isRelative()) {
        const QString inRoot = zpv::resolvePath(zpv::releaseFolder(rootFrom(parser, root)), path);
        if (QFileInfo::exists(inRoot))
            path = inRoot;
    }
    const zpvdb::ShowResult result = zpvdb::showFile(path);
    // The JSON goes to stdout as raw bytes and is flushed before any message is written to stderr.
    // A damaged file still has its JSON printed.
    if (!result.json.isEmpty()) {
        std::fwrite(result.json.constData(), 1, size_t(result.json.size()), stdout);
        std::fflush(stdout);
    }
    // Error text from the reader comes first; the damaged note is printed only when there is no
    // error text.
    if (!result.error.isEmpty())
        printError(result.error);
    else if (result.exitCode == zpvdb::ShowDamaged)
        printError(QStringLiteral("%1 is damaged: it holds fewer whole records than its count.")
                       .arg(QDir::toNativeSeparators(path)));
    return result.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zpvdb"));
    // Index 0 is the program and index 1 the command.
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << Usage;
        return UsageError;
    }
    const QString command = arguments.at(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    // Each command parses its own options.
    arguments.removeAt(1);
    // With the command removed, the program name stays at index 0, where
    // QCommandLineParser::process expects it, followed by only the command's own options.
    if (command == QLatin1String("init"))
        return runInit(arguments);
    if (command == QLatin1String("demo"))
        return runDemo(arguments);
    if (command == QLatin1String("show"))
        return runShow(arguments);
    // An unknown command prints the error and then the usage text.
    printError(QStringLiteral("unknown command \"%1\".").arg(command));
    QTextStream(stderr) << Usage;
    return UsageError;
}
