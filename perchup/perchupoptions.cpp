/*
 * Turns the program's argument list into a PerchupOptions value with QCommandLineParser, covering
 * help, --upload, --root DIR and --port NAME. The help text is filled in before any check, so a
 * caller can print it beside whatever went wrong. Nothing throws: a bad command line only fills
 * `error`, so the caller must check it before trusting the other fields.
 */
#include "perchupoptions.h"

#include "rootfolder.h"

#include <QCommandLineParser>

namespace zpv {

PerchupOptions parsePerchupOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Perchup loads the band codes of the basketed pigeons (LOSSING/basket.bin) into the "
        "electronic race clock over a serial line. Without --upload it opens its window.\n"
        "The port and line settings are \"Poort\" (the port index from 0, or a device name) "
        "and \"Settings\" (\"9600,N,8,1\") of section \"Altrez\" of the ZPV settings.\n"
        "With --upload it prints \"pigeon/count\" for each pigeon sent and exits 0 when every "
        "pigeon was sent, 1 with the reason on standard error when the settings, the port, "
        "the basket file or the clock failed, and 2 when interrupted (Ctrl-C, SIGTERM)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption upload(
        QStringLiteral("upload"),
        QStringLiteral("Upload at once without the window, printing the progress."));
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("Data root holding LOSSING (default: c:\\zpv on Windows; elsewhere "
                       "$ZPV_ROOT, else ~/zpv)."),
        QStringLiteral("DIR"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("The clock's serial port for this run, instead of the stored \"Poort\": "
                       "a device such as /dev/ttyUSB0 or COM3, or a port index from 0."),
        QStringLiteral("NAME"));
    parser.addOptions({help, upload, root, port});

    PerchupOptions options;
    // Parsed before the application exists, so the program name is set here.
    options.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("perchup"));
    // parse() hands the failure back here instead of ending the program; an unknown option or a
    // missing value leaves every flag at its default.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    // A stray word such as "perchup foo" is refused, and only the first such word is named in the
    // message.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1")
                            .arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.showHelp = parser.isSet(help);
    options.upload = parser.isSet(upload);
    // Without --root the data root comes from defaultRootPath(), so `root` is filled in every
    // successful parse.
    options.root = parser.isSet(root) ? parser.value(root) : defaultRootPath();
    // An explicit but blank value, e.g. --root "  ", sets the error yet parsing goes on; a blank
    // --port below overwrites it, so only the last fault found is reported.
    if (parser.isSet(root) && options.root.trimmed().isEmpty())
        options.error = QStringLiteral("--root needs a folder");
    if (parser.isSet(port)) {
        options.portOverride = parser.value(port);
        if (options.portOverride.trimmed().isEmpty())
            options.error = QStringLiteral("--port needs a port name");
    }
    return options;
}

} // namespace zpv
