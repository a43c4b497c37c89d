#include "monitoroptions.h"

#include "rootfolder.h"

#include <QCommandLineParser>

namespace zpv {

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
    const QCommandLineOption training(
        QStringLiteral("training"),
        QStringLiteral("Start on a new training flight, as Select Race, Training does (the "
                       "last training flight's arrivals go; its journal stays)."));
    parser.addOptions({help, root, port, autostart, training});

    MonitorOptions options;
    options.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1")
                            .arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.showHelp = parser.isSet(help);
    options.root = parser.isSet(root) ? parser.value(root) : defaultRootPath();
    if (parser.isSet(port)) {
        options.portOverride = parser.value(port);
        if (options.portOverride.trimmed().isEmpty())
            options.error = QStringLiteral("--port needs a port name");
    }
    if (parser.isSet(root) && options.root.trimmed().isEmpty())
        options.error = QStringLiteral("--root needs a folder");
    options.autostart = parser.isSet(autostart);
    options.newTraining = parser.isSet(training);
    return options;
}

} // namespace zpv
