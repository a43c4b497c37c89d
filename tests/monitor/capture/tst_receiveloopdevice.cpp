// The receive loop over an in-memory device: the loop's order of reading
// and processing, frames split across reads, noise, the saves at a burst's
// end and a failure reported by signal, with no serial port at all.
#include "demo.h"
#include "racedatabase.h"
#include "racestate.h"
#include "receiveloop.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QtTest>

#include <cstring>
#include <memory>

using namespace zpv;

namespace {

// A line that delivers what the test feeds it, in the steps the test
// chooses; readyRead comes from the event loop, as from a real device.
class FedDevice : public QIODevice
{
    Q_OBJECT

public:
    // Reporting a sequential device lets QIODevice treat it as a stream with no positions or size,
    // as a serial line is, rather than as a file.
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // Bytes fed but not yet pulled through readData are added to whatever QIODevice already
        // holds in its own buffer. Without the sum, a reader asking how much is waiting would miss
        // everything still in m_pending.
        return m_pending.size() + QIODevice::bytesAvailable();
    }
    void feed(const QByteArray &bytes)
    {
        m_pending += bytes;
        // The signal is queued, so it arrives only once the event loop runs, after feed has
        // returned. Several feeds before that queue several signals, and the first read drains
        // everything pending.
        QMetaObject::invokeMethod(this, &QIODevice::readyRead, Qt::QueuedConnection);
    }
    // init connects this signal to ReceiveLoop::deviceFailed, so the loop hears of a failure as it
    // would from a real port.
    void fail(const QString &reason) { emit failed(reason); }
    qint64 reads() const { return m_reads; }

signals:
    void failed(const QString &reason);

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Hands out at most maxSize bytes from the front of m_pending and drops them. With nothing
        // pending it returns 0, meaning no data for now, and the read is not counted.
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        if (n > 0) {
            std::memcpy(data, m_pending.constData(), size_t(n));
            m_pending.remove(0, n);
            ++m_reads;
        }
        return n;
    }
    // The device is write-refusing; init opens it read-only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
    qint64 m_reads = 0;
};

// Builds a 15-byte frame: a 0xFF marker, six one-byte values and the code cut or padded with
// blanks to exactly 8 characters. For example, frame(1, 2, 12, 30, 45, 50, "12345678") starts FF
// 01 02 0C 1E 2D 32.
QByteArray frame(int unit, int antenna, int hour, int minute, int second, int hundredths,
                 const QByteArray &code)
{
    QByteArray f;
    f.append(char(0xFF));
    for (const int value : {unit, antenna, hour, minute, second, hundredths})
        f.append(char(value));
    f.append(code.leftJustified(8, ' ', true));
    return f;
}

QByteArray pigeonCode(int i)
{
    // The code is the letter P and the number zero-padded to 7 digits, giving 8 characters, so
    // frame neither pads nor cuts it: 5 gives "P0000005".
    return QByteArray("P") + QByteArray::number(i).rightJustified(7, '0');
}

QByteArray arrivalFrame(int i)
{
    // The time is 10:00:00 plus i/100 seconds, with i%100 as hundredths, and the antenna cycles
    // through 1 to 4. For i = 6 the time is 10:00:00.06 on antenna 3.
    const int seconds = 10 * 3600 + i / 100;
    return frame(1, 1 + i % 4, seconds / 3600, seconds / 60 % 60, seconds % 60, i % 100,
                 pigeonCode(i));
}

QString strayText(const StrayEntry &s)
{
    // Gives "unit,antenna,h:m:s.hh,code" to match the expected rows. The numbers are not padded,
    // so a hundredths value under 10 would print as a single digit.
    return QStringLiteral("%1,%2,%3:%4:%5.%6,%7")
        .arg(s.UnitNo)
        .arg(s.AntennaNo)
        .arg(s.Hour)
        .arg(s.Minute)
        .arg(s.Second)
        .arg(s.Hundredths)
        .arg(s.ELCode);
}

} // namespace

// Each test runs a live ReceiveLoop on a FedDevice, over a release whose basket holds the pigeons
// P0000001 to P0000010.
class tst_ReceiveLoopDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framesSplitAcrossReads_data();
    void framesSplitAcrossReads();
    void readsBeforeProcessing();
    void burstEndsWithSaves();
    void failureIsReportedAndNothingLost();
    void deviceNotOpenIsRefused();

private:
    // Waits for the loop to go quiet after at least the given number of detections; see the
    // definition.
    bool waitIdle(qint64 processed);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RaceState> m_state;
    std::unique_ptr<ReceiveLoop> m_loop;
    std::unique_ptr<FedDevice> m_device;
    ReleaseInfo m_release;
    // Raised by each init so every run of runDataStartup gets a name not used before in this
    // process.
    int m_connection = 0;
};

void tst_ReceiveLoopDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    zpvdb::DemoOptions options;
    options.pigeons = 20;
    const zpv::ValueResult<QString> demo = zpvdb::makeDemo(m_dir->path(), options);
    QVERIFY2(demo.ok, qPrintable(demo.error));
    ValueResult<StartupData> startup =
        runDataStartup(m_dir->path(), QStringLiteral("device%1").arg(++m_connection));
    QVERIFY2(startup.ok, qPrintable(startup.error));
    m_state = std::make_unique<RaceState>(std::move(startup.value));

    // Place 0 holds an empty entry and real pigeons start at 1. The tests therefore read lists
    // from index 1, and a list of size 1 means it is empty.
    PigeonList list{PigeonEntry{}};
    for (int i = 1; i <= 10; ++i) {
        PigeonEntry e;
        e.IDDuif = i;
        e.IDHok = 1;
        e.ELCode = QString::fromLatin1(pigeonCode(i));
        e.Ringcompleet = padField(QStringLiteral("NL-26-%1").arg(i), RingcompleetWidth);
        list.append(e);
    }
    m_release = m_state->CurrentRelease();
    m_release.BasketFile = QStringLiteral("RACE.BIN");
    m_release.ArrivalFile = QStringLiteral("RACE.AAN");
    QVERIFY(SavePigeonList(m_state->releaseFolder(), m_release.BasketFile, list));
    QVERIFY(WriteRelease(m_state->releaseFolder(), m_release));
    // The release and its basket must be written to disk before it is taken up, so the loop
    // processes against these ten pigeons.
    QVERIFY(m_state->takeUpRelease(m_release));

    m_loop = std::make_unique<ReceiveLoop>(*m_state);
    m_device = std::make_unique<FedDevice>();
    QVERIFY(m_device->open(QIODevice::ReadOnly));
    // Connected before start, so a failure during the run reaches the loop.
    connect(m_device.get(), &FedDevice::failed, m_loop.get(), &ReceiveLoop::deviceFailed);
    QVERIFY2(m_loop->start(*m_device, QStringLiteral("memory")),
             qPrintable(m_loop->failureDetail()));
}

void tst_ReceiveLoopDevice::cleanup()
{
    // The loop was built on the state and started on the device, so it goes first. The directory
    // goes last, after everything that uses its files.
    m_loop.reset();
    m_device.reset();
    m_state.reset();
    m_dir.reset();
}

bool tst_ReceiveLoopDevice::waitIdle(qint64 processed)
{
    // Quiet means three things hold: enough detections processed, the queue empty (its read index
    // has caught up with its write index), and no unsaved arrival changes. qWaitFor gives up after
    // its default timeout and returns false.
    return QTest::qWaitFor([&] {
        return m_loop->detectionsProcessed() >= processed &&
               m_loop->readIndex() == m_loop->writeIndex() && !m_state->ArrivalsChanged();
    });
}

void tst_ReceiveLoopDevice::framesSplitAcrossReads_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("step"); // characters per read; 0: all at once
    QTest::addColumn<QStringList>("strays");

    const QByteArray a = frame(1, 2, 12, 30, 45, 50, "12345678");
    const QByteArray b = frame(2, 3, 23, 59, 59, 99, "ABCDEFGH");
    const QStringList both{"1,2,12:30:45.50,12345678", "2,3,23:59:59.99,ABCDEFGH"};
    QTest::newRow("at once") << a + b << 0 << both;
    QTest::newRow("a character per read") << a + b << 1 << both;
    QTest::newRow("cut inside the header") << a + b << 4 << both;
    QTest::newRow("cut inside the code") << a + b << 11 << both;
    QTest::newRow("noise around, 3 per read")
        << QByteArray::fromHex("00417F") + a + QByteArray::fromHex("FE01") + b +
               QByteArray::fromHex("1B")
        << 3 << both;
    // A 255 inside a frame begins a new one: the cut frame is never taken.
    QTest::newRow("frame cut by 255, 5 per read")
        << a.left(9) + b << 5 << QStringList{"2,3,23:59:59.99,ABCDEFGH"};
    // The hour-24 frame is dropped without losing frame b behind it, and it is not counted as
    // taken.
    QTest::newRow("impossible time between")
        << a + frame(1, 1, 24, 0, 0, 0, "HOUR24XX") + b << 7 << both;
}

void tst_ReceiveLoopDevice::framesSplitAcrossReads()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, step);
    QFETCH(QStringList, strays);

    // A step of 0 feeds the whole stream as one piece.
    const int size = step > 0 ? step : int(stream.size());
    for (int at = 0; at < stream.size(); at += size) {
        m_device->feed(stream.mid(at, size));
        // The event loop delivers each piece on its own.
        QTest::qWait(1);
    }
    // Neither stream holds a code from the basket, so every frame taken becomes a stray.
    QVERIFY(waitIdle(strays.size()));

    QStringList got;
    for (int i = 1; i < m_state->StrayList().size(); ++i)
        got << strayText(m_state->StrayList()[i]);
    QCOMPARE(got, strays);
    // Size 1 is only the placeholder: no arrival was recorded.
    QCOMPARE(m_state->ArrivalList().size(), 1);
    // Dropped frames, whether cut or with an impossible time, are not counted as taken.
    QCOMPARE(m_loop->framesTaken(), strays.size());
    // No partial frame is left over after the last read.
    QCOMPARE(m_loop->bytesWaiting(), 0);
}

void tst_ReceiveLoopDevice::readsBeforeProcessing()
{
    // Characters that come while detections wait are read before the next
    // detection is processed: the queue keeps the order of the line.
    qint64 takenAtSecond = -1;
    // When arrival 1 is added, two more frames are fed. By the time arrival 2 is added, frames 1,
    // 2 and 3 plus the new 5 and 6 (five in all) must already have been taken.
    connect(m_state.get(), &RaceState::arrivalAdded, this, [&](int place) {
        if (place == 1)
            m_device->feed(arrivalFrame(5) + arrivalFrame(6));
        else if (place == 2)
            takenAtSecond = m_loop->framesTaken();
    });
    m_device->feed(arrivalFrame(1) + arrivalFrame(2) + arrivalFrame(3));
    QVERIFY(waitIdle(5));

    QCOMPARE(takenAtSecond, 5);
    QStringList order;
    for (int i = 1; i < m_state->ArrivalList().size(); ++i)
        order << m_state->ArrivalList()[i].ELCode;
    // Pigeon 4 is never fed, so the codes jump from 3 to 5.
    QCOMPARE(order, (QStringList{"P0000001", "P0000002", "P0000003", "P0000005", "P0000006"}));
}

void tst_ReceiveLoopDevice::burstEndsWithSaves()
{
    // The path is resolved up front so that the file's existence can be checked after the burst.
    const QString arrivalFile = resolvePath(m_state->releaseFolder(), m_release.ArrivalFile);
    QStringList events;
    connect(m_state.get(), &RaceState::arrivalAdded, this,
            [&](int place) { events << QStringLiteral("arrival %1").arg(place); });
    connect(m_loop.get(), &ReceiveLoop::burstEnded, this, [&] { events << "burst end"; });
    int savedArrivals = -1;
    connect(m_loop.get(), &ReceiveLoop::listsSaved, this, [&] {
        events << "saved";
        // The file is read inside the slot, so it must already be written when listsSaved is
        // emitted.
        savedArrivals =
            int(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size());
    });

    QByteArray burst;
    for (int i = 1; i <= 4; ++i)
        burst += arrivalFrame(i);
    burst += frame(3, 1, 10, 0, 5, 0, "UNKNOWN1"); // a stray is saved too
    m_device->feed(burst);
    QVERIFY(waitIdle(5));

    // Once per burst, after every detection: grids first, then the files.
    QCOMPARE(events, (QStringList{"arrival 1", "arrival 2", "arrival 3", "arrival 4", "burst end",
                                  "saved"}));
    // Five entries: the placeholder plus the four arrivals.
    QCOMPARE(savedArrivals, 5);
    QVERIFY(QFileInfo::exists(arrivalFile));
    // Two entries: the placeholder plus the unknown unit-3 frame.
    QCOMPARE(readStrayFile(m_state->releaseFolder(), strayFileName(m_release)).list.size(), 2);
    QFile journal(m_loop->journalPath());
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // The journal keeps raw frames as upper-case hex bytes separated by blanks, for example "FF 01
    // 01 0A ...".
    QVERIFY(journal.readAll().contains(arrivalFrame(4).toHex(' ').toUpper()));
}

void tst_ReceiveLoopDevice::failureIsReportedAndNothingLost()
{
    QSignalSpy failed(m_loop.get(), &ReceiveLoop::portFailed);
    m_device->feed(arrivalFrame(1));
    QVERIFY(waitIdle(1));

    // A frame still unread when the line fails is taken all the same.
    m_device->feed(arrivalFrame(2));
    // fail is called before the queued readyRead for frame 2 has been delivered.
    m_device->fail(QStringLiteral("line hung up"));
    // The report is synchronous: the spy sees it as soon as fail returns.
    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().at(0).toString();
    // The message must name both the port name given to start and the device's reason.
    QVERIFY2(message.contains(QLatin1String("memory")) &&
                 message.contains(QLatin1String("line hung up")),
             qPrintable(message));
    // The loop closes the device when it hears of the failure.
    QVERIFY(!m_device->isOpen());
    QVERIFY(!m_loop->isPortOpen());
    QVERIFY(!m_loop->isReopening()); // only the antenna port is reopened
    QVERIFY(m_loop->isRunning());    // until Stop

    QVERIFY(waitIdle(2));
    // Three entries: the placeholder plus arrivals 1 and 2, and the file on disk matches.
    QCOMPARE(m_state->ArrivalList().size(), 3);
    QCOMPARE(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size(), 3);
    // The burst end's screen refresh clears the error label: said again.
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.last().at(0).toString(), message);

    // A second report of the closed device changes nothing.
    m_device->fail(QStringLiteral("again"));
    QCOMPARE(failed.count(), 2);

    QSignalSpy stopped(m_loop.get(), &ReceiveLoop::stopped);
    m_loop->stop();
    // stop emits stopped synchronously.
    QCOMPARE(stopped.count(), 1);

    // A new run on the device, opened again, reads on.
    QVERIFY(m_device->open(QIODevice::ReadOnly));
    QVERIFY(m_loop->start(*m_device, QStringLiteral("memory")));
    m_device->feed(arrivalFrame(3));
    QVERIFY(waitIdle(1));
    // The new run appends to the arrivals kept from the first run.
    QCOMPARE(m_state->ArrivalList().size(), 4);
}

void tst_ReceiveLoopDevice::deviceNotOpenIsRefused()
{
    // init already started a run on m_device, which is stopped first.
    m_loop->stop();
    FedDevice closed;
    // The device was never opened, so start must refuse it and record a detail naming the given
    // port name.
    QVERIFY(!m_loop->start(closed, QStringLiteral("closed")));
    QVERIFY(!m_loop->isRunning());
    QVERIFY2(m_loop->failureDetail().contains(QLatin1String("closed")),
             qPrintable(m_loop->failureDetail()));
}

// The main function starts a QCoreApplication-based test, which supplies the event loop that the
// queued readyRead signals need.
QTEST_GUILESS_MAIN(tst_ReceiveLoopDevice)
#include "tst_receiveloopdevice.moc"
