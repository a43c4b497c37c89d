#pragma once

#include <QByteArray>
#include <QString>

// "zpvdb show": one release file as one JSON object, keys in the order of
// the stored record.

namespace zpvdb {

enum ShowExit : int
{
    ShowWhole = 0,
    ShowUnreadable = 2, // missing, unreadable, truncated release, unknown kind
    ShowDamaged = 3,    // shorter than its count or a negative count; whole records shown
};

struct ShowResult
{
    int exitCode = ShowWhole;
    QByteArray json; // UTF-8, ends with a line end; empty when unreadable
    QString error;   // for standard error
};

// Kind by extension, any case: .LOS, .BIN, .AAN, .VRE.
ShowResult showFile(const QString &path);

} // namespace zpvdb
