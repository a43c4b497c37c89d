// Writes the seed inputs of the fuzz targets: small valid files of each
// kind, made by the same encoders the programs save with, and antenna
// streams with whole frames, line noise and cut frames.
//
//   zpv_fuzz_seeds DIR   ->  DIR/<target>/<seed>

#include "framefinder.h"
#include "releasefiles.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace zpv;

namespace {

// Writes one seed file under dir/target, creating the target folder first. A failure is reported
// on stderr and returned, and the caller goes on with the other seeds.
bool writeSeed(const QString &dir, const QString &target, const QString &name,
               const QByteArray &bytes)
{
    const QString folder = QDir(dir).filePath(target);
    QFile file(QDir(folder).filePath(name));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "Cannot write the seed %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// Builds the 15 bytes of one antenna frame: the start byte, then unit, antenna, hour, minute,
// second and hundredths, then the 8 band characters. The 9-char array takes an 8-letter literal,
// and only 8 bytes are appended, so the terminating zero is left off.
QByteArray frame(quint8 unit, quint8 antenna, quint8 h, quint8 m, quint8 s, quint8 cs,
                 const char (&band)[9])
{
    QByteArray f;
    for (quint8 b : {FrameStart, unit, antenna, h, m, s, cs})
        f.append(char(b));
    f.append(band, 8);
    return f;
}

// A basket pigeon whose text fields are padded to their stored widths. With arrived set, it also
// carries an arrival date and time and the time 12:30:45.50, which is the same time as frame a
// below.
PigeonEntry pigeon(const char *code, qint32 id, const QString &owner, bool arrived = false)
{
    PigeonEntry p;
    p.IDDuif = id;
    p.IDHok = 3;
    p.ELCode = padField(QString::fromLatin1(code), ELCodeWidth);
    p.Ringcompleet = padField(QStringLiteral("BE-%1-2024").arg(id), RingcompleetWidth);
    p.OwnerName = padField(owner, OwnerNameWidth);
    p.IDStatus = 1;
    p.UnitNo = 1;
    p.AntennaNo = 2;
    if (arrived) {
        p.Arrived = true;
        p.ListDate = padField(QStringLiteral("14/06/2025"), ListDateWidth);
        p.ListTime = padField(QStringLiteral("12:30:45"), ListTimeWidth);
        p.Hour = 12;
        p.Minute = 30;
        p.Second = 45;
        p.Hundredths = 50;
    }
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zpv_fuzz_seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    auto seed = [&](const char *target, const char *name, const QByteArray &bytes) {
        // writeSeed is called before ok is and-ed in, so every seed is still attempted after one
        // has failed.
        ok = writeSeed(dir, QString::fromLatin1(target), QString::fromLatin1(name), bytes) && ok;
    };

    // Streams: byte 0 is the burst length (0: one burst).
    const QByteArray a = frame(1, 2, 12, 30, 45, 50, "12345678");
    const QByteArray b = frame(1, 3, 12, 30, 46, 1, "ABCDEFGH");
    const QByteArray late = frame(2, 1, 23, 59, 59, 99, "ZZZZ0001");
    seed("framefinder", "frames-one-burst", QByteArray(1, 0) + a + b + late);
    // A burst length of 15 ends each burst right after a whole frame, so each frame is taken at a
    // burst end.
    seed("framefinder", "frames-per-frame", QByteArray(1, 15) + a + b + late);
    // A burst length of 7 splits frames across bursts, and line noise comes before and between the
    // frames.
    seed("framefinder", "noise-between", QByteArray(1, 7) + "\x01\x02" + a + "xyz" + b);
    // Frame a is cut after 9 bytes by the start byte of b, which restarts the frame, so only b and
    // the full a that follows are whole.
    seed("framefinder", "restart-inside", QByteArray(1, 0) + a.left(9) + b + a);
    seed("framefinder", "back-to-back-extra", QByteArray(1, 0) + a + "\x00" + b.mid(1));
    // Every time field is one past its range (the limits are 23, 59, 59 and 99), so the frame is
    // not plausible.
    seed("framefinder", "bad-time", QByteArray(1, 0) + frame(1, 1, 24, 60, 60, 100, "BADTIME!"));

    // Releases.
    ReleaseInfo race;
    race.Datum = QStringLiteral("14/06/2025");
    race.IDLocation = 12;
    // Both accented characters exist in windows-1252 but not in ASCII, so encoding goes through
    // the converter rather than the Latin-1 shortcut.
    race.PlaceName = QStringLiteral("Quiévrain €");
    race.LosTijd = QStringLiteral("07:15");
    race.X = 50.4f;
    race.Y = 3.68f;
    race.SpareText = QStringLiteral("Jonge duiven");
    race.BasketFile = QStringLiteral("BASKET.BIN");
    race.ArrivalFile = QStringLiteral("BASKET.AAN");
    seed("releasefile", "race", encodeRelease(race));
    seed("releasefile", "training",
         encodeRelease(
             makeTrainingRelease(ReleaseInfo{}, QDateTime(QDate(2025, 6, 14), QTime(9, 5)))));
    seed("releasefile", "blank", encodeRelease(ReleaseInfo{}));

    // Baskets and arrivals.
    const PigeonList none{PigeonEntry{}};
    // The last pigeon's band is all blanks, so it can never match an arrival by band.
    const PigeonList basket{PigeonEntry{}, pigeon("00C0FFEE", 101, QStringLiteral("Janssens")),
                            pigeon("0000BEEF", 102, QStringLiteral("Müller & Zoon")),
                            pigeon("        ", 103, QStringLiteral("No band"))};
    const PigeonList arrived{PigeonEntry{},
                             pigeon("0000BEEF", 102, QStringLiteral("Müller & Zoon"), true)};
    seed("basketfile", "empty", encodePigeonList(none));
    seed("basketfile", "three", encodePigeonList(basket));
    seed("basketfile", "one-arrived", encodePigeonList(arrived));

    // Prefixes the basket's length as two little-endian bytes, which is how the arrival target
    // splits its input into basket and arrival file.
    auto withBasket = [](const QByteArray &bin, const QByteArray &aan) {
        QByteArray input;
        input.append(char(bin.size() & 0xFF));
        input.append(char(bin.size() >> 8));
        return input + bin + aan;
    };
    seed("arrivalfile", "none-arrived",
         withBasket(encodePigeonList(basket), encodePigeonList(none)));
    seed("arrivalfile", "one-arrived",
         withBasket(encodePigeonList(basket), encodePigeonList(arrived)));
    // With an empty basket, the arrival has no pigeon to mark.
    seed("arrivalfile", "no-basket", withBasket({}, encodePigeonList(arrived)));

    // Strays.
    StrayEntry stray;
    stray.ELCode = QStringLiteral("DEADBEEF");
    stray.UnitNo = 1;
    stray.AntennaNo = 4;
    stray.Hour = 12;
    stray.Minute = 31;
    stray.Second = 2;
    stray.Hundredths = 7;
    StrayEntry empty;
    seed("strayfile", "empty", encodeStrayList(StrayList{StrayEntry{}}));
    // The default entry after the filled one is the smallest stored stray: an empty band code and
    // six zero numbers.
    seed("strayfile", "two", encodeStrayList(StrayList{StrayEntry{}, stray, empty}));

    // Exits with 1 when any seed could not be written; wrong usage has already returned 2.
    return ok ? 0 : 1;
}
