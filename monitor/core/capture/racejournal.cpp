/*
 * Names, opens and appends to a per-release text journal. The file name comes from the basket
 * file's stem, and each line is a timestamp to the millisecond followed by the frame in hex. Every
 * append is written and flushed at once.
 */
#include "racejournal.h"

#include "rootfolder.h"

#include <QFileInfo>

namespace zpv {

QString RaceJournal::fileNameFor(const QString &basketFile)
{
    // completeBaseName drops only the last suffix: "RACE.2.BIN" gives "RACE.2.LOG".
    const QString stem = QFileInfo(basketFile.trimmed()).completeBaseName();
    if (stem.isEmpty())
        return {};
    return stem + QStringLiteral(".LOG");
}

QString RaceJournal::pathFor(const QString &releaseFolder, const QString &basketFile)
{
    const QString name = fileNameFor(basketFile);
    if (name.isEmpty())
        return {};
    return resolvePath(releaseFolder, name);
}

QString RaceJournal::lineFor(const RawFrame &frame, const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char(' ') +
           frameHex(frame);
}

bool RaceJournal::open(const QString &path)
{
    // An already open journal is closed first, so a new path never receives lines meant for the
    // old one.
    close();
    m_file.setFileName(path);
    // Append mode keeps the earlier lines of an existing file.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void RaceJournal::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool RaceJournal::append(const RawFrame &frame, const QDateTime &when)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray line = lineFor(frame, when).toLatin1() + '\n';
    // A short write and a failed flush both count as failure.
    return m_file.write(line) == line.size() && m_file.flush();
}

} // namespace zpv
