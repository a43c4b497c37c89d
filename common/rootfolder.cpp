/*
 * Finds the data root from the command line or a platform default, and builds paths under it in
 * which each name matches what already exists, whatever its case. resolvePath walks the relative
 * names one at a time. While the parent folder exists, it asks matchesAnyCase for the existing
 * spelling. Once a name is missing, it keeps the spellings given. removeFileAnyCase uses the same
 * matcher to delete every spelling of a file.
 */
#include "rootfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zpv {

namespace {

const QString RootOption = QStringLiteral("--root");

// Every entry of `dir` whose name equals `name` without regard to case, the
// exact spelling first, the others in name order.
QStringList matchesAnyCase(const QString &dir, const QString &name)
{
    QStringList found;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Only one entry can equal `name` exactly, so prepending it makes found.first() prefer it:
        // entries "A.LOS" and "a.los" searched for "a.los" give ["a.los", "A.LOS"].
        if (entry == name)
            found.prepend(entry);
        else
            found.append(entry);
    }
    return found;
}

QString joinPath(const QString &base, const QString &name)
{
    // An empty base returns the name alone, so no leading '/' turns a relative name into an
    // absolute path.
    if (base.isEmpty())
        return name;
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

} // namespace

QString defaultRootPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\zpv");
#else
    QString fromEnv = qEnvironmentVariable("ZPV_ROOT");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/zpv");
#endif
}

QString rootPathFromArguments(const QStringList &arguments)
{
    // Scanning stops at "--", and also at a "--root" with no value or an empty value, which falls
    // back to the default: ["app", "--root=", "--root", "x"] gives defaultRootPath().
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (arg == RootOption) {
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                return arguments.at(i + 1);
            break;
        }
        if (arg.startsWith(RootOption + QLatin1Char('='))) {
            QString value = arg.mid(RootOption.size() + 1);
            if (!value.isEmpty())
                return value;
            break;
        }
    }
    return defaultRootPath();
}

QString resolvePath(const QString &base, const QString &relative)
{
    // Both separators are accepted: stored names come from Windows.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList names = relative.split(separators, Qt::SkipEmptyParts);
    QString path = base;
    // Once a name is not found, parentExists stays false, so later names are joined as given
    // without listing folders that are not there. Base "/r" with "LOSSING", where "/r/lossing"
    // exists, gives "/r/lossing".
    bool parentExists = QFileInfo(base).isDir();
    for (const QString &name : names) {
        if (parentExists && name != QLatin1String(".") && name != QLatin1String("..")) {
            const QStringList found = matchesAnyCase(path, name);
            path = joinPath(path, found.isEmpty() ? name : found.first());
            parentExists = !found.isEmpty() && QFileInfo(path).isDir();
        } else {
            path = joinPath(path, name);
            parentExists = parentExists && QFileInfo(path).isDir();
        }
    }
    return path;
}

QString releaseFolder(const QString &root)
{
    return resolvePath(root, QStringLiteral("LOSSING"));
}

bool removeFileAnyCase(const QString &folder, const QString &name)
{
    // Every spelling goes, so no older copy in another case shows up later.
    bool gone = true;
    // Only files are removed. The result is false only when some removal fails, so it is true when
    // nothing matches.
    for (const QString &entry : matchesAnyCase(folder, name)) {
        const QString path = joinPath(folder, entry);
        if (QFileInfo(path).isDir())
            continue;
        if (!QFile::remove(path))
            gone = false;
    }
    return gone;
}

} // namespace zpv
