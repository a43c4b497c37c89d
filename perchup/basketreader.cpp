/*
 * Reads a basket file one record at a time. open checks the little-endian count at the start
 * against the number of whole records the file holds. nextCode then reads the records in order,
 * returns each one's band code and counts m_read up to m_count. Every failure goes through fail(),
 * which closes the file, so nextCode refuses from then on until open succeeds again.
 */
#include "basketreader.h"

#include "racetypes.h"

#include <QDir>
#include <QtEndian>

namespace zpv {

namespace {

// The band code follows Arrived (2 bytes), IDDuif and IDHok (4 bytes each).
constexpr qint64 CodeOffset = 10;
// The count is a 4-byte little-endian qint32.
constexpr qint64 CountSize = 4;

} // namespace

Result BasketReader::fail(const QString &why)
{
    const QString path = QDir::toNativeSeparators(m_file.fileName());
    m_file.close();
    return Result::failure(QStringLiteral("The basket file %1 %2").arg(path, why));
}

Result BasketReader::open(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    // Reset first, so a file refused before its count is read reports storedCount 0.
    m_count = 0;
    m_read = 0;
    if (!m_file.exists())
        return fail(QStringLiteral("does not exist: basket the pigeons in the monitor first."));
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read: %1").arg(m_file.errorString()));

    char count[CountSize];
    if (m_file.read(count, CountSize) != CountSize)
        return fail(QStringLiteral("is damaged: it is too short to hold its count of pigeons."));
    m_count = qFromLittleEndian<qint32>(count);
    if (m_count < 0)
        return fail(QStringLiteral("is damaged: its count of pigeons is %1.").arg(m_count));
    // For example, a file of 4 + 3 * 134 + 50 bytes holds 3 whole records. A count of 4 is
    // refused, a count of 3 is accepted, and the 50 bytes after the last record are never read.
    const qint64 whole = (m_file.size() - CountSize) / PigeonRecordSize;
    if (whole < m_count)
        return fail(QStringLiteral("is damaged: it should hold %1 pigeons, %2 are there.")
                        .arg(m_count)
                        .arg(whole));
    return Result::success();
}

ValueResult<QByteArray> BasketReader::nextCode()
{
    if (!m_file.isOpen())
        return ValueResult<QByteArray>::failure(QStringLiteral("No basket file is open."));
    if (m_read >= m_count)
        return ValueResult<QByteArray>::failure(
            QStringLiteral("The basket file %1 holds no more than %2 pigeons.")
                .arg(QDir::toNativeSeparators(m_file.fileName()))
                .arg(m_count));
    const QByteArray record = m_file.read(PigeonRecordSize);
    // A short read closes the file through fail(), and its Result becomes the value's failure.
    if (record.size() != PigeonRecordSize)
        return ValueResult<QByteArray>(
            fail(QStringLiteral("ended at pigeon %1 of %2 while it was read.")
                     .arg(m_read + 1)
                     .arg(m_count)));
    ++m_read;
    // ELCodeWidth bytes, starting 10 bytes into the record.
    return record.mid(CodeOffset, ELCodeWidth);
}

} // namespace zpv
