#pragma once

#include "framefinder.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace zpv {

// The race journal: every frame taken, appended at once as one line (the
// computer's date and time to the millisecond, then the 15 bytes in hex),
// so a race can be audited and its arrivals rebuilt after any failure. The
// file is only ever appended to.
class RaceJournal
{
public:
    // "<stem of the basket file>.LOG" ("BASKET.BIN" -> "BASKET.LOG"); empty
    // when there is no basket file name.
    static QString fileNameFor(const QString &basketFile);
    // The journal path in `releaseFolder`, an existing file matched in any case.
    static QString pathFor(const QString &releaseFolder, const QString &basketFile);
    // One journal line, without the line end.
    static QString lineFor(const RawFrame &frame, const QDateTime &when);

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

    // Appends and flushes one line. False when the write failed.
    bool append(const RawFrame &frame, const QDateTime &when = QDateTime::currentDateTime());

private:
    QFile m_file;
};

} // namespace zpv
