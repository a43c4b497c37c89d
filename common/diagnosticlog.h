#pragma once

#include <QLoggingCategory>
#include <QString>

// The diagnostic log: what happened and when, kept after the status label
// that showed it has moved on. Each layer logs through a category of its own
// (zpv.common here; zpv.data, zpv.capture, zpv.windows, ... in their
// libraries); once a program has installed the log, every message goes to a
// file per day in the data root, <root>/LOG/<program>-YYYY-MM-DD.log (the
// folder found without regard to case), with its time, category and level.
//
// Debug messages are written only when their category is enabled (the
// usual QT_LOGGING_RULES); info and above always are. Warnings and above
// also go to standard error, as without the log.
//
// Passwords are never logged: code must not pass them, and as a second
// guard every text registered with addSecret() is masked in each line.

Q_DECLARE_LOGGING_CATEGORY(zpvCommon)

namespace zpv {

class DiagnosticLog
{
public:
    // Starts logging for `program` into `root`'s LOG folder. Returns false
    // (and logs to standard error only) when the folder cannot be made; the
    // program goes on either way.
    static bool install(const QString &root, const QString &program);
    // Stops writing to the file; messages go to standard error again.
    static void uninstall();
    // The file the next line goes to (today's), empty when not installed.
    static QString currentFile();
    // A text that must never appear in the log (a password).
    static void addSecret(const QString &secret);
};

} // namespace zpv
