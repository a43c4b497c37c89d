/*
 * Tests FrameFinder, which cuts a serial byte stream into 15-byte frames that start with 255,
 * handing out a finished frame when the next character arrives or through take. They also check
 * the Detection fields parsed from a frame, the time ranges accepted by hasPlausibleTime, the
 * DetectionQueue ring buffer at its full and wrap-around points, and the journal line and file
 * name built by RaceJournal.
 */
#include "detectionqueue.h"
#include "framefinder.h"
#include "racejournal.h"

#include <QtTest>

using namespace zpv;

namespace {

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QString hexOf(const RawFrame &frame)
{
    // Removes the spaces so the frame compares equal to the frameA and frameB literals.
    return frameHex(frame).remove(QLatin1Char(' '));
}

// Feeds `stream` one character at a time and takes a frame left complete at
// the end, as the loop does when no more characters wait.
QStringList framesOf(const QByteArray &stream, int *finalPos = nullptr)
{
    FrameFinder finder;
    QStringList frames;
    RawFrame frame;
    for (const char c : stream) {
        if (finder.putChar(static_cast<quint8>(c), frame))
            frames << hexOf(frame);
    }
    // putChar returns a finished frame only when another character follows it, so the last frame
    // of a stream is collected through take.
    if (finder.frameWaiting())
        frames << hexOf(finder.take());
    if (finalPos)
        *finalPos = finder.framePos();
    return frames;
}

const char frameA[] =
    "FF01020C1E2D323132333435363738"; // unit 1, antenna 2, 12:30:45.50, "12345678"
const char frameB[] = "FF01030C1E2E334142434445464748"; // unit 1, antenna 3, "ABCDEFGH"

} // namespace

class tst_FrameFinder : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void detectionFields();
    void plausibleTimes_data();
    void plausibleTimes();
    void queueNeverOverwrites();
    void journalLine();
};

void tst_FrameFinder::frames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("finalPos");

    const QByteArray a = bytes(frameA);
    const QByteArray b = bytes(frameB);
    QTest::newRow("one frame, then silence") << a << QStringList{frameA} << 0;
    QTest::newRow("two back to back") << a + b << QStringList{frameA, frameB} << 0;
    QTest::newRow("noise before the start") << bytes("0041FE7F") + a << QStringList{frameA} << 0;
    // A 255 in the middle of a frame drops the partial frame and starts over, so only frameB comes
    // out.
    QTest::newRow("255 in the data restarts")
        << bytes("FF01020C1E2D32313233") + b << QStringList{frameB} << 0;
    // The extra 255 would sit where the unit number goes; the finder restarts on it, and frameA
    // still comes out intact.
    QTest::newRow("255 as unit number") << bytes("FF") + a << QStringList{frameA} << 0;
    // The character after a complete frame lands at position 15 and is
    // dropped whatever it is; the next frame continues at position 1.
    QTest::newRow("stray character after a frame")
        << a + bytes("58") + b.mid(1) << QStringList{frameA, frameB} << 0;
    // Three bytes are taken and no frame completes, so framePos ends at 3.
    QTest::newRow("incomplete frame") << bytes("FF0102") << QStringList{} << 3;
    QTest::newRow("only noise") << bytes("0102030405") << QStringList{} << 0;
}

void tst_FrameFinder::frames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, expected);
    QFETCH(int, finalPos);

    int pos = -1;
    QCOMPARE(framesOf(stream, &pos), expected);
    QCOMPARE(pos, finalPos);
}

void tst_FrameFinder::detectionFields()
{
    FrameFinder finder;
    RawFrame frame;
    for (const char c : bytes(frameA))
        QVERIFY(!finder.putChar(static_cast<quint8>(c), frame));
    QVERIFY(finder.frameWaiting());
    const Detection d = detectionFromFrame(finder.take());
    QCOMPARE(d.UnitNo, 1);
    QCOMPARE(d.AntennaNo, 2);
    QCOMPARE(d.Hour, 12);
    QCOMPARE(d.Minute, 30);
    QCOMPARE(d.Second, 45);
    QCOMPARE(d.Hundredths, 50);
    QCOMPARE(d.ELCode, QByteArray("12345678"));
    // take empties the finder, so no frame is waiting afterwards.
    QVERIFY(!finder.frameWaiting());
}

void tst_FrameFinder::plausibleTimes_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<bool>("plausible");

    QTest::newRow("midnight") << 0 << 0 << 0 << 0 << true;
    QTest::newRow("last hundredth of the day") << 23 << 59 << 59 << 99 << true;
    QTest::newRow("hour 24") << 24 << 0 << 0 << 0 << false;
    QTest::newRow("minute 60") << 12 << 60 << 0 << 0 << false;
    QTest::newRow("second 60") << 12 << 0 << 60 << 0 << false;
    QTest::newRow("hundredths 100") << 12 << 0 << 0 << 100 << false;
    // Every field out of range at once must also be rejected.
    QTest::newRow("all 254") << 254 << 254 << 254 << 254 << false;
}

void tst_FrameFinder::plausibleTimes()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(int, hundredths);
    QFETCH(bool, plausible);

    Detection d;
    d.Hour = qint16(hour);
    d.Minute = qint16(minute);
    d.Second = qint16(second);
    d.Hundredths = qint16(hundredths);
    QCOMPARE(hasPlausibleTime(d), plausible);
}

void tst_FrameFinder::queueNeverOverwrites()
{
    DetectionQueue queue;
    const auto detection = [](int n) {
        Detection d;
        d.UnitNo = qint16(n % 1000);
        d.ELCode = QByteArray::number(n).rightJustified(8, '0');
        return d;
    };

    // 8000 wait at most: one more would make WriteIndex meet ReadIndex.
    for (int n = 0; n < DetectionQueue::SlotCount - 1; ++n) {
        QVERIFY(!queue.isFull());
        queue.push(detection(n));
    }
    QVERIFY(queue.isFull());
    QCOMPARE(queue.size(), DetectionQueue::SlotCount - 1);
    // After SlotCount - 1 pushes the write index is 8000, so SlotCount is 8001.
    QCOMPARE(queue.writeIndex(), 8000);

    queue.pop();
    queue.push(detection(8000)); // wraps to slot 8000, WriteIndex to 0
    QCOMPARE(queue.writeIndex(), 0);
    QVERIFY(queue.isFull());

    // After the one pop and the wrapping push, the queue holds detections 1 to 8000 in FIFO order;
    // 8001 pops in all bring readIndex back to 0.
    for (int n = 1; n <= 8000; ++n) {
        QCOMPARE(queue.front(), detection(n));
        queue.pop();
    }
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.readIndex(), 0);
}

void tst_FrameFinder::journalLine()
{
    FrameFinder finder;
    RawFrame frame;
    for (const char c : bytes(frameA))
        finder.putChar(static_cast<quint8>(c), frame);
    const QDateTime when(QDate(2026, 5, 9), QTime(14, 3, 7, 42));
    // The line is the receive time to the millisecond followed by the frame's bytes in hex,
    // separated by spaces.
    QCOMPARE(
        RaceJournal::lineFor(finder.take(), when),
        QStringLiteral("2026-05-09 14:03:07.042 FF 01 02 0C 1E 2D 32 31 32 33 34 35 36 37 38"));
    // The .BIN suffix is replaced by .LOG and the base name keeps its case; an empty name gives an
    // empty name.
    QCOMPARE(RaceJournal::fileNameFor(QStringLiteral("BASKET.BIN")), QStringLiteral("BASKET.LOG"));
    QCOMPARE(RaceJournal::fileNameFor(QStringLiteral("training.BIN")),
             QStringLiteral("training.LOG"));
    QCOMPARE(RaceJournal::fileNameFor(QString()), QString());
}

QTEST_GUILESS_MAIN(tst_FrameFinder)
#include "tst_framefinder.moc"
