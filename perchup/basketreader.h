#pragma once

#include "result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads the band codes of a basket file one pigeon at a time, as the clock
// upload sends them: a 32-bit count, then that many 134-byte pigeon records.

namespace zpv {

class BasketReader
{
public:
    // Opens `path`, reads the count and checks that the file holds that many
    // whole records, so a damaged file is refused before anything is sent.
    // On failure the file is closed and the error names it.
    Result open(const QString &path);
    // The count stored at the start of the file.
    qint32 storedCount() const { return m_count; }
    // The 8 bytes of the next record's band code, as stored.
    ValueResult<QByteArray> nextCode();
    void close() { m_file.close(); }
    bool isOpen() const { return m_file.isOpen(); }

private:
    Result fail(const QString &why);

    QFile m_file;
    qint32 m_count = 0;
    qint32 m_read = 0;
};

} // namespace zpv
