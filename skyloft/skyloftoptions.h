#pragma once

#include "listpages.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the skyloft command line asks for: the window, or one page written
// for a script.

namespace zpv::skyloft {

struct SkyloftOptions
{
    QString root; // data root: --root, else the default root
    std::optional<pages::PageKind> page;
    QString in;
    QString out;
    QString database;
    bool showHelp = false;
    QString error; // a bad command line, with what was wrong
    QString helpText;
};

SkyloftOptions parseSkyloftOptions(const QStringList &arguments);

// Exit codes of the page command.
inline constexpr int ExitWritten = 0;
inline constexpr int ExitNothingToWrite = 1;
inline constexpr int ExitError = 2;

// Writes the page the options ask for; messages go to standard error.
// `programFolder` is where a zpv.mdb beside the program is looked for.
int runPageCommand(const SkyloftOptions &options, const QString &programFolder);

} // namespace zpv::skyloft
