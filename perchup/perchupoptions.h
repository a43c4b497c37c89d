#pragma once

#include <QString>
#include <QStringList>

// The command line of the clock loader.

namespace zpv {

struct PerchupOptions
{
    QString root;         // the data root
    QString portOverride; // --port: used in place of the stored "Poort"
    bool upload = false;  // --upload: run the upload without the window
    bool showHelp = false;
    QString helpText;
    QString error; // a bad command line
};

PerchupOptions parsePerchupOptions(const QStringList &arguments);

// Exit codes of `perchup --upload`.
inline constexpr int ExitUploaded = 0;  // ran to its end
inline constexpr int ExitFailed = 1;    // settings, port, basket file or clock refused
inline constexpr int ExitCancelled = 2; // interrupted (SIGINT, SIGTERM)

} // namespace zpv
