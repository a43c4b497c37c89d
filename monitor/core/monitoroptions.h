#pragma once

#include <QString>
#include <QStringList>

namespace zpv {

// What the monitor's command line asks for.
struct MonitorOptions
{
    QString root;         // data root: --root, else the default root
    QString portOverride; // --port: used instead of the stored "Poort" for this run
    bool autostart = false;
    bool rootGiven = false; // --root was on the command line
    // --print clocking|missing|basketing|result: prints without a window.
    QString print;
    QString release; // --release: a release file's path, or its name in the release folder
    QString pdf;     // --pdf: the PDF file to write instead of printing
    qint32 race = 0; // --race: the race to print (0: the newest)
    // --make-race RELEASE.LOS [--again]: makes the race of that release without a window.
    QString makeRace;   // the release: a release file's path, or its name in the release folder
    bool again = false; // --again: make it even when a race of the release was made before
    bool newTraining = false; // --training: start on a new training flight
    bool showHelp = false;
    QString error; // a bad command line, with what was wrong
    QString helpText;
};

MonitorOptions parseMonitorOptions(const QStringList &arguments);

} // namespace zpv
