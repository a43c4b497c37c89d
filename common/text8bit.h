#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// 8-bit text of the release files: windows-1252, one byte per character.
// Fixed-length fields are padded with blanks or cut to their width;
// texts of any length carry a 16-bit unsigned byte count before their bytes.

namespace zpv {

// Longest text a 16-bit count can carry; longer texts are cut.
inline constexpr int MaxCountedTextBytes = 65535;

QByteArray encode1252(QStringView text);
QString decode1252(QByteArrayView bytes);

// Exactly `width` bytes: the encoded text, cut or padded with blanks.
QByteArray encodeFixed1252(QStringView text, int width);
void appendFixed1252(QByteArray &out, QStringView text, int width);

// 16-bit little-endian byte count, then the bytes (at most MaxCountedTextBytes).
QByteArray encodeCounted1252(QStringView text);
void appendCounted1252(QByteArray &out, QStringView text);

// Reads a counted text from `bytes` at `offset` and moves `offset` past it.
// False (and `offset` unchanged) when the bytes end before the text does.
bool readCounted1252(QByteArrayView bytes, qsizetype &offset, QString &text);

} // namespace zpv
