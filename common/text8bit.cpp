/*
 * Converts between QString and windows-1252 bytes, taking a Latin-1 shortcut when every character
 * or byte is below 0x80, and builds the two field layouts of the release files on top of that.
 * Fixed-width fields are cut or padded with blanks. Counted texts are prefixed by a little-endian
 * 16-bit byte count. readCounted1252 reads back what appendCounted1252 writes and advances a
 * caller-held offset, so consecutive fields can be read in order.
 */
#include "text8bit.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zpv {

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray encode1252(QStringView text)
{
    // Most fields are plain ASCII, which windows-1252 keeps as it is; the
    // converter is only needed for the rest.
    if (isAscii(text))
        return text.toLatin1();
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode1252(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

void appendFixed1252(QByteArray &out, QStringView text, int width)
{
    if (width <= 0)
        return;
    // Cut in characters first so a long text is not converted whole.
    QByteArray bytes = encode1252(text.left(width));
    // The width counts bytes, so the encoded result is cut again after the cut in characters.
    if (bytes.size() > width)
        bytes.truncate(width);
    out.append(bytes);
    // Pads with blanks up to the width: "AB" at width 5 gives 'A', 'B' and three spaces.
    out.append(width - bytes.size(), ' ');
}

QByteArray encodeFixed1252(QStringView text, int width)
{
    QByteArray out;
    out.reserve(qMax(width, 0));
    appendFixed1252(out, text, width);
    return out;
}

void appendCounted1252(QByteArray &out, QStringView text)
{
    QByteArray bytes = encode1252(text.left(MaxCountedTextBytes));
    if (bytes.size() > MaxCountedTextBytes)
        bytes.truncate(MaxCountedTextBytes);
    const auto count = static_cast<quint16>(bytes.size());
    // Low byte first: a 300-byte text gives the count bytes 0x2C, 0x01.
    out.append(static_cast<char>(count & 0xFF));
    out.append(static_cast<char>(count >> 8));
    out.append(bytes);
}

QByteArray encodeCounted1252(QStringView text)
{
    QByteArray out;
    appendCounted1252(out, text);
    return out;
}

bool readCounted1252(QByteArrayView bytes, qsizetype &offset, QString &text)
{
    if (offset < 0 || bytes.size() - offset < 2)
        return false;
    const auto count = static_cast<qsizetype>(static_cast<unsigned char>(bytes[offset]) |
                                              (static_cast<unsigned char>(bytes[offset + 1]) << 8));
    // The bytes after the count must cover the whole text before it is sliced; on failure neither
    // text nor offset is touched.
    if (bytes.size() - offset - 2 < count)
        return false;
    text = decode1252(bytes.sliced(offset + 2, count));
    offset += 2 + count;
    return true;
}

} // namespace zpv
