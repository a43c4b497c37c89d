/*
 * Turns the monitor's command line into MonitorOptions, which has three modes: the window, --print
 * without a window, and --make-race without a window. Each option is declared and parsed with
 * QCommandLineParser. Then checks run in a fixed order. The first fault found goes into
 * options.error and the options are returned at once, so callers test error, not the other fields.
 * The help text is always filled in, so it can be shown with a fault as well as for --help.
 */
#include "monitoroptions.h"

#include "rootfolder.h"

#include <QCommandLineParser>

namespace zpv {

// `arguments` includes the program name as its first item, as QCoreApplication::arguments() gives
// it.
MonitorOptions parseMonitorOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Electronic pigeon monitor: times the arrivals of a race or training "
                       "flight read by the antenna units."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("Data root holding ZPV.MDB, ANTENNA.TXT and LOSSING (default: "
                       "c:\\zpv on Windows; elsewhere $ZPV_ROOT, else ~/zpv)."),
        QStringLiteral("DIR"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Serial port of the antenna link for this run, "
                                                 "instead of the stored setting."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        QStringLiteral("Start monitoring as soon as the main window is up."));
    const QCommandLineOption print(
        QStringLiteral("print"),
        QStringLiteral("Print a list without opening a window, then exit: clocking, missing or "
                       "basketing (of --release), or result (of --race)."),
        QStringLiteral("LIST"));
    const QCommandLineOption release(
        QStringLiteral("release"),
        QStringLiteral("Release whose list to print: a release file's path, or the name of a "
                       "release file in the release folder (any case)."),
        QStringLiteral("RELEASE.LOS"));
    const QCommandLineOption pdf(
        QStringLiteral("pdf"),
        QStringLiteral("Save the printed list as this PDF file instead of sending it to the "
                       "default printer."),
        QStringLiteral("FILE"));
    const QCommandLineOption race(
        QStringLiteral("race"),
        QStringLiteral("Race (IDWedstrijd) whose result to print; the newest when left out."),
        QStringLiteral("N"));
    const QCommandLineOption makeRace(
        QStringLiteral("make-race"),
        QStringLiteral("Make the race of this release as Official flights does, without opening "
                       "a window, then exit: a release file's path, or the name of a release "
                       "file in the release folder (any case)."),
        QStringLiteral("RELEASE.LOS"));
    const QCommandLineOption again(
        QStringLiteral("again"),
        QStringLiteral("With --make-race: make the race even when a race of the release was "
                       "made before."));
    const QCommandLineOption training(
        QStringLiteral("training"),
        QStringLiteral("Start on a new training flight, as Select Race, Training does (the "
                       "last training flight's arrivals go; its journal stays)."));
    // The order given here is the order the options take in the help text.
    parser.addOptions(
        {help, root, port, autostart, training, print, release, pdf, race, makeRace, again});

    MonitorOptions options;
    // Taken before parsing, so a failed parse still has help to show with its error.
    options.helpText = parser.helpText();
    // Unknown options, or an option whose value is missing, end here with the parser's own
    // message.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    // Only the first stray argument is named, for example "Unexpected argument: foo" for "monitor
    // foo bar".
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1")
                            .arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.showHelp = parser.isSet(help);
    // Without --root the default root is used, but rootGiven stays false.
    options.root = parser.isSet(root) ? parser.value(root) : defaultRootPath();
    if (parser.isSet(port)) {
        options.portOverride = parser.value(port);
        // The fault is only noted here, so the remaining fields are still read. If --root is empty
        // too, the --root message replaces this one.
        if (options.portOverride.trimmed().isEmpty())
            options.error = QStringLiteral("--port needs a port name");
    }
    if (parser.isSet(root) && options.root.trimmed().isEmpty())
        options.error = QStringLiteral("--root needs a folder");
    options.autostart = parser.isSet(autostart);
    options.newTraining = parser.isSet(training);
    options.rootGiven = parser.isSet(root);
    // From here on, each fault returns through fail() as soon as it is found.
    if (!options.error.isEmpty())
        return options;

    // Trimmed and lower-cased, so " Result " is taken as "result". Without --print this is empty.
    options.print = parser.value(print).trimmed().toLower();
    options.release = parser.value(release);
    options.pdf = parser.value(pdf);
    // Returns a copy of the options with the message set.
    const auto fail = [&options](const QString &message) {
        options.error = message;
        return options;
    };
    if (parser.isSet(race)) {
        bool ok = false;
        // "0", "-3" and "abc" are all refused. Surrounding spaces are allowed, so " 7 " gives race
        // 7.
        options.race = parser.value(race).trimmed().toInt(&ok);
        if (!ok || options.race <= 0)
            return fail(QStringLiteral("--race needs a race number (1 or more)"));
    }
    // Read even when not given (then empty), so makeRace is empty exactly when the command is
    // absent.
    options.makeRace = parser.value(makeRace);
    options.again = parser.isSet(again);
    if (parser.isSet(makeRace)) {
        if (parser.isSet(print))
            return fail(QStringLiteral("--make-race and --print are separate commands: give one"));
        if (options.makeRace.trimmed().isEmpty())
            return fail(QStringLiteral("--make-race needs a release file"));
        // Like --print below, --make-race refuses the options that only mean something in the
        // window.
        if (options.autostart || options.newTraining || !options.portOverride.isEmpty())
            return fail(QStringLiteral(
                "--make-race opens no window: --autostart, --training and --port do not apply"));
    } else if (options.again) {
        return fail(QStringLiteral("--again goes with --make-race"));
    }
    // Without --print the options are complete here. This covers --make-race too, and it still
    // refuses --release, --pdf and --race.
    if (!parser.isSet(print)) {
        if (parser.isSet(release) || parser.isSet(pdf) || parser.isSet(race))
            return fail(QStringLiteral("--release, --pdf and --race go with --print"));
        return options;
    }
    static const QStringList lists{QStringLiteral("clocking"), QStringLiteral("missing"),
                                   QStringLiteral("basketing"), QStringLiteral("result")};
    // The message quotes the value as it was typed, not the lower-cased one.
    if (!lists.contains(options.print))
        return fail(
            QStringLiteral("--print takes clocking, missing, basketing or result, not \"%1\"")
                .arg(parser.value(print)));
    if (options.autostart || options.newTraining || !options.portOverride.isEmpty())
        return fail(QStringLiteral(
            "--print opens no window: --autostart, --training and --port do not apply"));
    // Only a --pdf that is given but blank is refused; leaving it out means the default printer.
    if (parser.isSet(pdf) && options.pdf.trimmed().isEmpty())
        return fail(QStringLiteral("--pdf needs a file name"));
    // The result list is chosen by race number, and the other three lists by release file.
    if (options.print == QLatin1String("result")) {
        if (parser.isSet(release))
            return fail(QStringLiteral("--print result takes --race, not --release"));
    } else {
        if (parser.isSet(race))
            return fail(QStringLiteral("--race goes with --print result"));
        // A --release that is given but blank counts as missing, for example "--print missing
        // --release ''".
        if (options.release.trimmed().isEmpty())
            return fail(
                QStringLiteral("--print %1 needs --release RELEASE.LOS").arg(options.print));
    }
    return options;
}

} // namespace zpv
