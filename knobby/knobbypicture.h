#pragma once

#include "knobby_export.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>

// A picture as the forms hand it to the button: a bitmap, an icon or a
// metafile, with its size in HIMETRIC (hundredths of a millimetre). Only
// bitmaps and icons are ever drawn; an empty picture has no handle.
class KNOBBY_EXPORT KnobbyPicture
{
public:
    enum class Type : int
    {
        None = 0,
        Bitmap = 1,
        Metafile = 2,
        Icon = 3,
        EnhMetafile = 4
    };

    KnobbyPicture() = default;

    static KnobbyPicture bitmap(const QImage &image);
    static KnobbyPicture icon(const QImage &image);
    // A metafile is kept (so it round-trips through a property store) but not drawn.
    static KnobbyPicture metafile(const QImage &preview);

    Type type() const { return m_type; }
    bool hasHandle() const { return m_type != Type::None && !m_image.isNull(); }
    const QImage &image() const { return m_image; }
    // Size in HIMETRIC, as the picture reports it.
    QSize himetricSize() const { return m_himetric; }
    // Size in pixels on a device of the given resolution.
    QSize pixelSize(double dpiX, double dpiY) const;

    // Property-store form: an empty array for an empty picture.
    QByteArray toBytes() const;
    static KnobbyPicture fromBytes(const QByteArray &bytes);

    bool operator==(const KnobbyPicture &other) const;
    bool operator!=(const KnobbyPicture &other) const { return !(*this == other); }

private:
    KnobbyPicture(Type type, const QImage &image);

    Type m_type = Type::None;
    QImage m_image;
    QSize m_himetric;
};

Q_DECLARE_METATYPE(KnobbyPicture)
