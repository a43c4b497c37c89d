/*
 * Keeps a typed image together with a HIMETRIC size worked out from its pixels at 96 dpi, and
 * turns that size back into pixels for any resolution. Pictures are written to and read from a
 * versioned QDataStream byte array. A null image always makes an empty picture, and a failed or
 * unknown read gives an empty one.
 */
#include "knobbypicture.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace {
// Pictures come in at screen resolution: 96 pixels per inch, 2540 HIMETRIC per inch.
constexpr double kHimetricPerInch = 2540.0;
constexpr double kScreenDpi = 96.0;
constexpr quint8 kFormatVersion = 1;

QSize himetricOf(const QImage &image)
{
    // Example: 32 pixels becomes lround(32 * 2540 / 96) = lround(846.67) = 847 HIMETRIC.
    return QSize(int(std::lround(image.width() * kHimetricPerInch / kScreenDpi)),
                 int(std::lround(image.height() * kHimetricPerInch / kScreenDpi)));
}
} // namespace

KnobbyPicture::KnobbyPicture(Type type, const QImage &image)
    : m_type(image.isNull() ? Type::None : type), m_image(image), m_himetric(himetricOf(image))
{
}

KnobbyPicture KnobbyPicture::bitmap(const QImage &image)
{
    return KnobbyPicture(Type::Bitmap, image);
}

KnobbyPicture KnobbyPicture::icon(const QImage &image)
{
    return KnobbyPicture(Type::Icon, image);
}

KnobbyPicture KnobbyPicture::metafile(const QImage &preview)
{
    return KnobbyPicture(Type::Metafile, preview);
}

QSize KnobbyPicture::pixelSize(double dpiX, double dpiY) const
{
    // 847 HIMETRIC comes back as 32 pixels at 96 dpi and as 64 at 192 dpi.
    return QSize(int(std::lround(m_himetric.width() * dpiX / kHimetricPerInch)),
                 int(std::lround(m_himetric.height() * dpiY / kHimetricPerInch)));
}

QByteArray KnobbyPicture::toBytes() const
{
    if (!hasHandle())
        return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The layout is a version byte, the type as a 32-bit integer, then the image in QDataStream's
    // own image format.
    out << kFormatVersion << qint32(m_type) << m_image;
    return bytes;
}

KnobbyPicture KnobbyPicture::fromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QDataStream in(bytes);
    quint8 version = 0;
    qint32 type = 0;
    QImage image;
    in >> version >> type >> image;
    // Types 1 to 4 are accepted, EnhMetafile included; None, an unknown type, another version or a
    // short stream give an empty picture.
    if (in.status() != QDataStream::Ok || version != kFormatVersion || type < 1 || type > 4)
        return {};
    return KnobbyPicture(Type(type), image);
}

bool KnobbyPicture::operator==(const KnobbyPicture &other) const
{
    // The HIMETRIC size is not compared because it follows from the image.
    return m_type == other.m_type && m_image == other.m_image;
}
