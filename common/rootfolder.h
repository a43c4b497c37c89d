#pragma once

#include <QString>
#include <QStringList>

// The data root and names under it, found without regard to case.

namespace zpv {

// c:\zpv on Windows; elsewhere $ZPV_ROOT when set, else ~/zpv.
QString defaultRootPath();
// The value of "--root DIR" (or "--root=DIR") in `arguments`, else defaultRootPath().
QString rootPathFromArguments(const QStringList &arguments);

// Path of `relative` (one or more names joined by '/') under `base`, each
// name matched without regard to case against what exists. Names that do
// not exist yet keep the spelling given, so the result is also the path at
// which to create them; an existing file is always replaced in its own case.
QString resolvePath(const QString &base, const QString &relative);

// The release folder <root>/LOSSING in whatever case it exists.
QString releaseFolder(const QString &root);

// Removes the file `name` of `folder` (any case) when it exists. True when
// it is gone afterwards.
bool removeFileAnyCase(const QString &folder, const QString &name);

} // namespace zpv
