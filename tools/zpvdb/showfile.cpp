/*
 * Turns one release, basket, arrival or stray file into a single JSON object. showFile picks a
 * kind from the file suffix, reads the file with the matching zpv reader, and writes its fields
 * through JsonObjectWriter, which emits keys in call order. The two list kinds share showList,
 * which puts the stored count and damaged flag ahead of the records and sets the exit code. A
 * missing file, an unknown suffix or a read failure becomes an unreadable result that carries an
 * error message.
 */
#include "showfile.h"

#include "releasefiles.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace zpvdb {

namespace {

// A JSON writer that keeps keys in the order they are written.
class JsonObjectWriter
{
public:
    // Opens the object at once; the caller must call finish to close it, and `out` must outlive
    // the writer.
    explicit JsonObjectWriter(QByteArray &out) : m_out(out) { m_out += '{'; }
    void finish() { m_out += '}'; }

    void text(const char *key, const QString &value)
    {
        name(key);
        appendString(value);
    }
    void integer(const char *key, qint64 value)
    {
        name(key);
        m_out += QByteArray::number(value);
    }
    void boolean(const char *key, bool value)
    {
        name(key);
        m_out += value ? "true" : "false";
    }
    // JSON has no NaN or infinity, so such values are written as null.
    void number(const char *key, float value)
    {
        name(key);
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        // Shortest text that reads back as the same 32-bit float.
        char buffer[64];
        // to_chars with no format gives the shortest round-trip form, and 64 characters is ample
        // for any float.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, written.ptr - buffer);
    }
    // Starts `key` whose value the caller writes next.
    void name(const char *key)
    {
        // A comma goes before every key but the first, so the object never ends with a trailing
        // comma.
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }

private:
    void appendString(const QString &value)
    {
        m_out += '"';
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            switch (u) {
            case u'"':
                m_out += "\\\"";
                break;
            case u'\\':
                m_out += "\\\\";
                break;
            case u'\n':
                m_out += "\\n";
                break;
            case u'\r':
                m_out += "\\r";
                break;
            case u'\t':
                m_out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    m_out += "\\u00";
                    m_out += QByteArray::number(u, 16).rightJustified(2, '0');
                } else {
                    m_out += QString(c).toUtf8();
                }
            }
        }
        m_out += '"';
    }

    QByteArray &m_out;
    bool m_first = true;
};

enum class Kind
{
    Unknown,
    Release,
    Pigeons,
    Strays
};

// Compares the suffix without regard to case; .BIN and .AAN share one reader and one record
// layout.
Kind kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix == QLatin1String("LOS"))
        return Kind::Release;
    if (suffix == QLatin1String("BIN") || suffix == QLatin1String("AAN"))
        return Kind::Pigeons;
    if (suffix == QLatin1String("VRE"))
        return Kind::Strays;
    return Kind::Unknown;
}

// Leaves json empty, so main prints only the message.
ShowResult unreadable(const QString &message)
{
    ShowResult result;
    result.exitCode = ShowUnreadable;
    result.error = message;
    return result;
}

void writePigeon(QByteArray &out, const zpv::PigeonEntry &entry)
{
    JsonObjectWriter o(out);
    o.boolean("Arrived", entry.Arrived);
    o.integer("IDDuif", entry.IDDuif);
    o.integer("IDHok", entry.IDHok);
    o.text("ELCode", entry.ELCode);
    o.text("Ringcompleet", entry.Ringcompleet);
    o.integer("AntennaNo", entry.AntennaNo);
    o.integer("UnitNo", entry.UnitNo);
    o.text("ListDate", entry.ListDate);
    o.text("ListTime", entry.ListTime);
    o.integer("Hour", entry.Hour);
    o.integer("Minute", entry.Minute);
    o.integer("Second", entry.Second);
    o.integer("Hundredths", entry.Hundredths);
    o.text("OwnerName", entry.OwnerName);
    o.integer("IDStatus", entry.IDStatus);
    o.finish();
}

void writeStray(QByteArray &out, const zpv::StrayEntry &entry)
{
    JsonObjectWriter o(out);
    o.text("ELCode", entry.ELCode);
    o.integer("UnitNo", entry.UnitNo);
    o.integer("AntennaNo", entry.AntennaNo);
    o.integer("Hour", entry.Hour);
    o.integer("Minute", entry.Minute);
    o.integer("Second", entry.Second);
    o.integer("Hundredths", entry.Hundredths);
    o.finish();
}

// Works for any read result with storedCount, damaged and list members, given a writer for its
// record type.
template <typename Result, typename WriteRecord>
ShowResult showList(const char *kind, const Result &read, WriteRecord writeRecord)
{
    ShowResult result;
    QByteArray &out = result.json;
    JsonObjectWriter o(out);
    o.text("kind", QString::fromLatin1(kind));
    o.integer("count", read.storedCount);
    o.boolean("damaged", read.damaged);
    // The records array is written by hand; each record is a nested object made by its own
    // JsonObjectWriter on the same buffer.
    o.name("records");
    out += '[';
    // Starts at index 1, so entry 0 of the list is never written, and the comma goes before each
    // record after the first one written.
    for (qsizetype i = 1; i < read.list.size(); ++i) {
        if (i > 1)
            out += ',';
        writeRecord(out, read.list.at(i));
    }
    out += ']';
    o.finish();
    out += '\n';
    // Whole records are still shown for a damaged file; only the exit code differs.
    result.exitCode = read.damaged ? ShowDamaged : ShowWhole;
    return result;
}

} // namespace

ShowResult showFile(const QString &path)
{
    const QFileInfo info(path);
    // The kind is checked before existence, so a wrong suffix is reported even when the file is
    // missing.
    const Kind kind = kindOf(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (kind == Kind::Unknown)
        return unreadable(
            QStringLiteral("%1: unknown kind of file (expected .LOS, .BIN, .AAN or .VRE).")
                .arg(shown));
    // isFile is false for a folder as well as for a missing path.
    if (!info.isFile())
        return unreadable(QStringLiteral("%1: no such file.").arg(shown));
    // The readers take the folder and the file name as separate arguments.
    const QString folder = info.absolutePath();
    const QString name = info.fileName();

    switch (kind) {
    case Kind::Release: {
        const zpv::ReleaseReadResult read = zpv::ReadRelease(folder, name);
        // The reader's own existed flag is checked as well as isFile above.
        if (!read.existed)
            return unreadable(QStringLiteral("%1: no such file.").arg(shown));
        if (!read.status)
            return unreadable(read.status.error);
        // exitCode is left at ShowResult's default for a release file, which has no record count
        // to fall short of.
        ShowResult result;
        const zpv::ReleaseInfo &r = read.release;
        JsonObjectWriter o(result.json);
        o.text("kind", QStringLiteral("release"));
        o.text("Datum", r.Datum);
        o.integer("IDLocation", r.IDLocation);
        o.text("PlaceName", r.PlaceName);
        o.text("LosTijd", r.LosTijd);
        o.number("X", r.X);
        o.number("Y", r.Y);
        o.text("SpareText", r.SpareText);
        o.text("BasketFile", r.BasketFile);
        o.text("ArrivalFile", r.ArrivalFile);
        o.finish();
        result.json += '\n';
        return result;
    }
    case Kind::Pigeons: {
        const auto read = zpv::readPigeonFile(folder, name);
        if (!read.existed)
            return unreadable(QStringLiteral("%1: no such file.").arg(shown));
        if (!read.status)
            return unreadable(read.status.error);
        return showList("pigeons", read, writePigeon);
    }
    case Kind::Strays: {
        const auto read = zpv::readStrayFile(folder, name);
        if (!read.existed)
            return unreadable(QStringLiteral("%1: no such file.").arg(shown));
        if (!read.status)
            return unreadable(read.status.error);
        return showList("strays", read, writeStray);
    }
    case Kind::Unknown:
        break;
    }
    // Reached only for a Kind value the switch does not handle, since Unknown has already returned
    // above.
    return unreadable(QStringLiteral("%1: unknown kind of file.").arg(shown));
}

} // namespace zpvdb
