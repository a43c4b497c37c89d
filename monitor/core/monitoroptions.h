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
    bool newTraining = false; // --training: start on a new training flight
    bool showHelp = false;
    QString error; // a bad command line, with what was wrong
    QString helpText;
};

MonitorOptions parseMonitorOptions(const QStringList &arguments);

} // namespace zpv
