/*
 * Tests a ReceiveLoop by writing antenna frames into the master end of a PseudoTerminal, letting
 * the loop read, queue and process them into a RaceState, then checking the arrival and stray
 * lists, the saved files, the journal, the counters and the signals. Each test function starts
 * from a fresh temporary folder with demo data and a ten-pigeon race, made by init() and
 * makeRace(). Tests wait with waitUntil() or waitIdle(), which spin a real event loop so the
 * loop's own turns run. The simulator tests start the external antenna-sim program and skip
 * themselves when it is not built.
 */
#include "antennaport.h"
#include "demo.h"
#include "pseudoterminal.h"
#include "racedatabase.h"
#include "racestate.h"
#include "receiveloop.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "settingsstore.h"

#include <QRegularExpression>
#include <QtTest>

#include <ctime>
#include <memory>

using namespace zpv;

namespace {

// Builds one 15-byte frame: a 0xFF start byte, six value bytes in argument order, then an 8-byte
// code. For example, frame(1, 2, 12, 30, 45, 50, "12345678") gives FF 01 02 0C 1E 2D 32 followed
// by the eight ASCII digits. Values are stored as single chars, so only 0..255 survive unchanged.
QByteArray frame(int unit, int antenna, int hour, int minute, int second, int hundredths,
                 const QByteArray &code)
{
    QByteArray f;
    f.append(char(0xFF));
    for (const int value : {unit, antenna, hour, minute, second, hundredths})
        f.append(char(value));
    // The code is padded with spaces or cut to exactly 8 bytes ("ABC" becomes "ABC" plus five
    // spaces), so every frame keeps its fixed length.
    f.append(code.leftJustified(8, ' ', true));
    return f;
}

// Gives "P" plus i zero-padded to 7 digits, so pigeonCode(3) is "P0000003". This matches the
// ELCode that makeRace() gives pigeon i, and the result is 8 bytes for any i below 10^7.
QByteArray pigeonCode(int i)
{
    return QByteArray("P") + QByteArray::number(i).rightJustified(7, '0');
}

// An arrival frame for pigeon i: unit 1, antenna 1 + i % 4, a time rising
// with i.
QByteArray arrivalFrame(int i)
{
    // The time starts at 10:00:00.00, and every step of i adds one hundredth, so later pigeons
    // always carry later times. For i = 250 this gives 10:00:02.50, and for i = 20000 it gives
    // seconds 36200, which is 10:03:20.00.
    const int hundredths = i % 100;
    const int seconds = 10 * 3600 + i / 100;
    return frame(1, 1 + i % 4, seconds / 3600, seconds / 60 % 60, seconds % 60, hundredths,
                 pigeonCode(i));
}

// The sentinel code is not in any pigeon list, so its frame always ends up as the last stray and
// marks the end of a stream.
const QByteArray sentinelCode("ZZZZZZZZ");
// The fixed text that ReceiveLoop::configurationMessage() must return after any failed start. The
// two carriage returns are part of the expected text.
const QString configurationText =
    QStringLiteral("There is a problem with the Monitor Configuration !\r\rPlease check the "
                   "settings from the main menu ...");

// Runs a real event loop until `done` holds: the receive loop's zero-time
// turns run back to back, as in the program (QTest::qWaitFor sleeps 10 ms
// between its passes, which would time the test harness, not the loop).
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 10000)
{
    // Checks once before building a loop, so a condition that already holds returns at once.
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    // Polls the predicate every 2 ms from inside the loop and quits as soon as it holds.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(2);
    // The timeout quits the loop without making the predicate true. The final done() call is what
    // reports success, so a timeout returns false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Formats a stray as "unit,antenna,h:m:s.hh,code" for comparison with the data rows. The numbers
// are not zero-padded, so the test rows use two-digit fields.
QString strayText(const StrayEntry &s)
{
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

class tst_ReceiveLoop : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function and each data row, so no
    // state carries over between rows.
    void init();
    void cleanup();

    void framesThroughPort_data();
    void framesThroughPort();
    void firstReadingIsTheArrival();
    void placesInOrderOfArrival();
    void strayReadTwice();
    void openingSteps();
    void portCannotBeOpened_data();
    void portCannotBeOpened();
    void portClosedByOtherEnd();
    void lostPortIsReopenedAtItsLink();
    void burstLosesNothing();
    void stopDuringBurst();
    void noTurnInsideATurn();
    void journalOneLinePerFrame();
    void failedSaveIsRetried();
    void idleMonitoringSleeps();
    void simulator_data();
    void simulator();
    void simulatorToAGivenPort();

private:
    // Makes RACE.LOS/RACE.BIN with pigeons P0000001.. and takes it up.
    void makeRace(int pigeons);
    // Points the loop at the pseudo-terminal through the override rather than the "Poort" setting,
    // then starts it. Returns start()'s result.
    bool startOn(const PseudoTerminal &pty);
    // Waits until every queued detection is processed and the files saved.
    bool waitIdle(qint64 processed, int timeoutMs = 10000);
    QString arrivalFilePath() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RaceState> m_state;
    std::unique_ptr<ReceiveLoop> m_loop;
    ReleaseInfo m_release;
    // Counts init() calls, so each runDataStartup gets a distinct name: capture1, capture2, and so
    // on.
    int m_connection = 0;
};

void tst_ReceiveLoop::init()
{
    // Every test gets its own folder, which is removed in cleanup() together with all files the
    // loop wrote.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    zpvdb::DemoOptions options;
    // The demo is only a base to start from. makeRace(10) below replaces its pigeon list with the
    // release the tests use.
    options.pigeons = 20;
    const zpv::ValueResult<QString> demo = zpvdb::makeDemo(m_dir->path(), options);
    QVERIFY2(demo.ok, qPrintable(demo.error));
    ValueResult<StartupData> startup =
        runDataStartup(m_dir->path(), QStringLiteral("capture%1").arg(++m_connection));
    QVERIFY2(startup.ok, qPrintable(startup.error));
    m_state = std::make_unique<RaceState>(std::move(startup.value));
    m_loop = std::make_unique<ReceiveLoop>(*m_state);
    // Default port and line settings. Tests that open a pseudo-terminal override the port, and
    // portCannotBeOpened rewrites the line settings.
    writeSetting(QStringLiteral("Monitor"), QStringLiteral("Poort"), QStringLiteral("1"));
    writeSetting(QStringLiteral("Monitor"), QStringLiteral("Settings"),
                 QStringLiteral("9600,N,8,1"));
    makeRace(10);
}

void tst_ReceiveLoop::cleanup()
{
    // The loop was built on *m_state, so it is destroyed first. The folder goes last because both
    // may still hold files in it.
    m_loop.reset();
    m_state.reset();
    m_dir.reset();
}

void tst_ReceiveLoop::makeRace(int pigeons)
{
    // Index 0 holds an empty entry, so pigeon i sits at index i. The arrival and stray lists
    // follow the same layout, which is why their sizes are always compared against count + 1 and
    // places start at 1.
    PigeonList list{PigeonEntry{}};
    for (int i = 1; i <= pigeons; ++i) {
        PigeonEntry e;
        e.IDDuif = i;
        // Spreads pigeons over pens 1..12, so i = 12 goes to pen 1 and i = 11 to pen 12.
        e.IDHok = 1 + i % 12;
        e.ELCode = QString::fromLatin1(pigeonCode(i));
        e.Ringcompleet = padField(QStringLiteral("NL-26-%1").arg(i), RingcompleetWidth);
        e.OwnerName = padField(QStringLiteral("Owner %1").arg(i % 37), OwnerNameWidth);
        list.append(e);
    }
    // Starts from the current release and renames its files, so every test reads and writes
    // RACE.BIN and RACE.AAN in the release folder.
    m_release = m_state->CurrentRelease();
    m_release.PlaceName = QStringLiteral("QUIEVRAIN");
    m_release.BasketFile = QStringLiteral("RACE.BIN");
    m_release.ArrivalFile = QStringLiteral("RACE.AAN");
    const QString folder = m_state->releaseFolder();
    // The files are written before takeUpRelease, so the state loads this list from disk just as
    // the program would.
    QVERIFY(SavePigeonList(folder, m_release.BasketFile, list));
    QVERIFY(WriteRelease(folder, m_release));
    QVERIFY(m_state->takeUpRelease(m_release));
    QCOMPARE(m_state->PigeonList().size(), pigeons + 1);
}

bool tst_ReceiveLoop::startOn(const PseudoTerminal &pty)
{
    m_loop->setPortOverride(pty.slavePath());
    return m_loop->start();
}

bool tst_ReceiveLoop::waitIdle(qint64 processed, int timeoutMs)
{
    return waitUntil(
        [&] {
            // Idle means three things together. At least the expected number of detections has
            // been handled, the ring is drained because read equals write, and no arrival change
            // is still unsaved, so the burst-end save has run.
            return m_loop->detectionsProcessed() >= processed &&
                   m_loop->readIndex() == m_loop->writeIndex() && !m_state->ArrivalsChanged();
        },
        timeoutMs);
}

QString tst_ReceiveLoop::arrivalFilePath() const
{
    return resolvePath(m_state->releaseFolder(), m_release.ArrivalFile);
}

void tst_ReceiveLoop::framesThroughPort_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("strays"); // what the frames became, in order

    // Frame a is reused in several rows. Frame b uses the highest valid value of each time field.
    const QByteArray a = frame(1, 2, 0x0C, 0x1E, 0x2D, 0x32, "12345678");
    const QByteArray b = frame(2, 3, 23, 59, 59, 99, "ABCDEFGH");
    // Written as raw hex to show the wire form of frame a: 0C, 1E, 2D and 32 are 12, 30, 45 and
    // 50, which gives 12:30:45.50.
    QTest::newRow("one frame") << QByteArray::fromHex("FF01020C1E2D32") + "12345678"
                               << QStringList{"1,2,12:30:45.50,12345678"};
    QTest::newRow("two back to back")
        << a + b << QStringList{"1,2,12:30:45.50,12345678", "2,3,23:59:59.99,ABCDEFGH"};
    // Keeps only the 0xFF, the six value bytes and three code bytes of a. Frame b's 0xFF then
    // arrives inside a's code, so the cut frame is dropped and only b is taken.
    QTest::newRow("255 in the data") << a.left(10) + b << QStringList{"2,3,23:59:59.99,ABCDEFGH"};
    // Bytes before the first 0xFF and between frames are skipped. 0xFE is not taken as a start
    // byte.
    QTest::newRow("noise before and between")
        << QByteArray::fromHex("00417F") + a + QByteArray::fromHex("FE01") + b
        << QStringList{"1,2,12:30:45.50,12345678", "2,3,23:59:59.99,ABCDEFGH"};
    // Each frame holds one field just past its range (hour 24, minute 60, second 60, hundredths
    // 100). All four are rejected, and only a follows through.
    QTest::newRow("impossible times")
        << frame(1, 1, 24, 0, 0, 0, "HOUR24XX") + frame(1, 1, 0, 60, 0, 0, "MINUTE60") +
               frame(1, 1, 0, 0, 60, 0, "SECOND60") + frame(1, 1, 0, 0, 0, 100, "HUNDR100") + a
        << QStringList{"1,2,12:30:45.50,12345678"};
    // Six bytes never complete a frame, so the expected list is empty.
    QTest::newRow("truncated frame") << a.left(6) << QStringList{};
}

// None of these codes is in the pigeon list, so every frame that is taken becomes a stray. Strays
// are listed in the order they were read.
void tst_ReceiveLoop::framesThroughPort()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, strays);

    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    // The port named in the settings store, as on race day.
    writeSetting(QStringLiteral("Monitor"), QStringLiteral("Poort"), pty.slavePath());
    QVERIFY2(m_loop->start(), qPrintable(m_loop->failureDetail()));

    QVERIFY(pty.write(stream));
    // A last frame after a pause: a frame alone followed by silence is taken.
    QTest::qWait(50);
    QVERIFY(pty.write(frame(9, 9, 1, 2, 3, 4, sentinelCode)));
    // Waits for the sentinel to be the last stray. Since frames are handled in order, everything
    // written before it has been processed.
    QVERIFY(waitUntil([&] {
        return m_state->StrayList().size() > 1 &&
               m_state->StrayList().last().ELCode == QLatin1String(sentinelCode);
    }));

    QStringList got;
    // Skips the empty entry at index 0 and the sentinel at the end.
    for (int i = 1; i < m_state->StrayList().size() - 1; ++i)
        got << strayText(m_state->StrayList()[i]);
    QCOMPARE(got, strays);
    QCOMPARE(m_state->ArrivalList().size(), 1); // no phantom arrival
    // Everything read: the status panel shows no characters waiting.
    QVERIFY(waitUntil([&] { return m_loop->bytesWaiting() == 0; }));
}

// The same pigeon is read twice. The first reading (unit 1, antenna 1, second 0) must stay as its
// arrival, and the second reading must become neither an arrival nor a stray.
void tst_ReceiveLoop::firstReadingIsTheArrival()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    QVERIFY(pty.write(frame(1, 1, 10, 0, 0, 0, pigeonCode(3)) +
                      frame(2, 4, 10, 0, 1, 0, pigeonCode(3))));
    // waitIdle(2) counts both frames as processed even though only one of them changes a list.
    QVERIFY(waitIdle(2));

    QCOMPARE(m_state->ArrivalList().size(), 2);
    const PigeonEntry &arrival = m_state->ArrivalList()[1];
    QCOMPARE(arrival.ELCode, QString::fromLatin1(pigeonCode(3)));
    QCOMPARE(arrival.UnitNo, 1);
    QCOMPARE(arrival.AntennaNo, 1);
    QCOMPARE(arrival.Second, 0);
    const int i = FindPigeon(m_state->PigeonList(), QString::fromLatin1(pigeonCode(3)));
    QVERIFY(m_state->PigeonList()[i].Arrived);
    QCOMPARE(m_state->PigeonList()[i].AntennaNo, 1);
    QCOMPARE(m_state->StrayList().size(), 1);

    // Saved at the end of the burst, the second reading changed nothing.
    const auto saved = readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile);
    QCOMPARE(saved.list.size(), 2);
    QCOMPARE(saved.list[1], arrival);
}

void tst_ReceiveLoop::placesInOrderOfArrival()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    // arrivalAdded carries the place given, and burstEnded marks the end of a run of frames.
    QSignalSpy places(m_state.get(), &RaceState::arrivalAdded);
    QSignalSpy bursts(m_loop.get(), &ReceiveLoop::burstEnded);
    // arrivalFrame(2) carries an earlier time than arrivalFrame(7). Place 1 still going to pigeon
    // 7 shows that places follow reading order, not the time in the frame.
    QVERIFY(pty.write(arrivalFrame(7) + arrivalFrame(2) + arrivalFrame(5)));
    QVERIFY(waitIdle(3));

    QCOMPARE(places.count(), 3);
    for (int place = 1; place <= 3; ++place)
        QCOMPARE(places[place - 1].at(0).toInt(), place);
    QVERIFY(bursts.count() >= 1);
    const QList<QByteArray> order{pigeonCode(7), pigeonCode(2), pigeonCode(5)};
    for (int place = 1; place <= 3; ++place)
        QCOMPARE(m_state->ArrivalList()[place].ELCode, QString::fromLatin1(order[place - 1]));

    // Taken up again from its files, the release goes on with place 4.
    QVERIFY(m_state->reloadReleaseLists());
    QCOMPARE(m_state->ArrivalList().size(), 4);
    QVERIFY(pty.write(arrivalFrame(1)));
    QVERIFY(waitIdle(4));
    QCOMPARE(places.last().at(0).toInt(), 4);
    QCOMPARE(m_state->ArrivalList()[4].ELCode, QString::fromLatin1(pigeonCode(1)));
}

void tst_ReceiveLoop::strayReadTwice()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    // An unknown code read twice at different antennas. Only the first reading is kept, with
    // antenna 2, and it is saved to the stray file.
    QVERIFY(pty.write(frame(1, 2, 11, 0, 0, 0, "NOTINLST") + frame(1, 3, 11, 0, 2, 0, "NOTINLST")));
    QVERIFY(waitIdle(2));

    QCOMPARE(m_state->StrayList().size(), 2);
    QCOMPARE(m_state->StrayList()[1].AntennaNo, 2);
    const auto saved = readStrayFile(m_state->releaseFolder(), strayFileName(m_release));
    QCOMPARE(saved.list.size(), 2);
    QCOMPARE(saved.list[1].ELCode, QStringLiteral("NOTINLST"));
}

// Calls openAntennaPort directly, without a ReceiveLoop, to check each setting it applies to the
// QSerialPort.
void tst_ReceiveLoop::openingSteps()
{
    PseudoTerminal pty;
    QSerialPort port;
    Result opened = openAntennaPort(port, pty.slavePath(), QStringLiteral("19200,E,7,2"));
    QVERIFY2(opened.ok, qPrintable(opened.error));
    // The test expects a read buffer of exactly 6144 bytes on the opened port.
    QCOMPARE(port.readBufferSize(), 6144);
    QCOMPARE(port.openMode(), QIODevice::ReadOnly); // the monitor only listens
    QCOMPARE(port.baudRate(), 19200);
    QCOMPARE(port.parity(), QSerialPort::EvenParity);
    QCOMPARE(port.dataBits(), QSerialPort::Data7);
    QCOMPARE(port.stopBits(), QSerialPort::TwoStop);

    // Opened again from an earlier run: closed first, so no lock is in the way.
    opened = openAntennaPort(port, pty.slavePath(), QStringLiteral("9600,N,8,1"));
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QVERIFY(port.isOpen());

    // Every step is tried, and each fault is named; the port stays closed.
    opened = openAntennaPort(port, QStringLiteral("0"), QStringLiteral("9600,Q,8,1"));
    QVERIFY(!opened.ok);
    QVERIFY(!port.isOpen());
    QVERIFY2(opened.error.contains(QLatin1String("port number")), qPrintable(opened.error));
    QVERIFY2(opened.error.contains(QLatin1String("parity")), qPrintable(opened.error));
}

void tst_ReceiveLoop::portCannotBeOpened_data()
{
    // "pty" in a row is replaced with the slave path of the pseudo-terminal made in the test.
    QTest::addColumn<QString>("port"); // "pty": a working pseudo-terminal
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("portInUse");

    QTest::newRow("no such device") << "/dev/zpv-no-such-port"
                                    << "9600,N,8,1" << false;
    QTest::newRow("port number 0") << "0"
                                   << "9600,N,8,1" << false;
    QTest::newRow("not a port") << "antenna"
                                << "9600,N,8,1" << false;
    QTest::newRow("bad line settings") << "pty"
                                       << "9600,X,8,1" << false;
    // Another QSerialPort holds the pseudo-terminal open first, so the loop's own open must fail.
    QTest::newRow("port in use") << "pty"
                                 << "9600,N,8,1" << true;
}

// For every kind of failure, start() returns false and the loop ends up neither running nor open.
// It shows the one fixed message, and failureDetail() holds the particular reason.
void tst_ReceiveLoop::portCannotBeOpened()
{
    QFETCH(QString, port);
    QFETCH(QString, line);
    QFETCH(bool, portInUse);

    PseudoTerminal pty;
    QSerialPort other;
    if (portInUse) {
        other.setPortName(pty.slavePath());
        QVERIFY(other.open(QIODevice::ReadOnly));
    }
    writeSetting(QStringLiteral("Monitor"), QStringLiteral("Settings"), line);
    m_loop->setPortOverride(port == QLatin1String("pty") ? pty.slavePath() : port);

    QVERIFY(!m_loop->start());
    QCOMPARE(ReceiveLoop::configurationMessage(), configurationText);
    QVERIFY(!m_loop->failureDetail().isEmpty());
    QVERIFY(!m_loop->isRunning());
    QVERIFY(!m_loop->isPortOpen());

    // Stop is still harmless, and a corrected configuration starts.
    m_loop->stop();
    other.close();
    writeSetting(QStringLiteral("Monitor"), QStringLiteral("Settings"),
                 QStringLiteral("9600,N,8,1"));
    QVERIFY(startOn(pty));
    QVERIFY(pty.write(arrivalFrame(1)));
    QVERIFY(waitIdle(1));
    QCOMPARE(m_state->ArrivalList().size(), 2);
}

// Closing the master end makes the loop report portFailed, naming the port. The loop keeps
// running, and the arrivals read so far stay in memory and in RACE.AAN.
void tst_ReceiveLoop::portClosedByOtherEnd()
{
    auto pty = std::make_unique<PseudoTerminal>();
    QVERIFY(startOn(*pty));
    QSignalSpy failed(m_loop.get(), &ReceiveLoop::portFailed);
    QVERIFY(pty->write(arrivalFrame(1) + arrivalFrame(2) + arrivalFrame(3)));
    QVERIFY(waitIdle(3));

    pty->close();
    QVERIFY(failed.wait(5000));
    QVERIFY(!m_loop->isPortOpen());
    QVERIFY(m_loop->isRunning()); // until Stop
    QVERIFY(failed.first().at(0).toString().contains(pty->slavePath()));
    QCOMPARE(m_state->ArrivalList().size(), 4);
    QCOMPARE(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size(), 4);

    // Stop and Start open the port again (here: the adapter plugged in anew).
    QSignalSpy stopped(m_loop.get(), &ReceiveLoop::stopped);
    m_loop->stop();
    QCOMPARE(stopped.count(), 1); // between turns, Stop ends the run at once
    // A new pseudo-terminal has a new slave path. Stop and Start through startOn() open it, and
    // places go on from 4.
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(startOn(*pty));
    QVERIFY(pty->write(arrivalFrame(4)));
    QVERIFY(waitIdle(1));
    QCOMPARE(m_state->ArrivalList().size(), 5);
    QCOMPARE(m_state->ArrivalList()[4].ELCode, QString::fromLatin1(pigeonCode(4)));
}

void tst_ReceiveLoop::lostPortIsReopenedAtItsLink()
{
    // A USB adapter is named by a fixed link (/dev/serial/by-id/...) to the
    // device of the moment; pulled and plugged in again, the link names a
    // new device.
    const QString link = m_dir->filePath(QStringLiteral("antenna-port"));
    auto pty = std::make_unique<PseudoTerminal>();
    // The loop is given the link, never the device, so reopening resolves the link each time it
    // tries.
    QVERIFY(QFile::link(pty->slavePath(), link));
    m_loop->setPortOverride(link);
    QVERIFY(m_loop->start());
    QSignalSpy failed(m_loop.get(), &ReceiveLoop::portFailed);
    QSignalSpy reopened(m_loop.get(), &ReceiveLoop::portReopened);
    QVERIFY(pty->write(arrivalFrame(1) + arrivalFrame(2)));
    QVERIFY(waitIdle(2));
    // Pulled in the middle of a frame. The link names nothing meanwhile
    // (not the old device: another program may get its number).
    QVERIFY(pty->write(arrivalFrame(3).left(7)));
    QTest::qWait(50);
    // The link is pointed at a path that does not exist before the device goes away, so a retry
    // cannot reach the old device.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("unplugged")), link));
    pty->close();
    QVERIFY(failed.wait(5000));
    QVERIFY(failed.first().at(0).toString().contains("reopening every 2 s"));
    QVERIFY(m_loop->isReopening());
    QVERIFY(m_loop->isRunning());

    // Not back yet: the link names nothing, the tries go on.
    QTest::qWait(2500);
    QCOMPARE(reopened.count(), 0);
    QVERIFY(m_loop->isReopening());

    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(pty->slavePath(), link));
    // Waits one retry interval plus a margin for the attempt that finds the new device behind the
    // link.
    QVERIFY(reopened.wait(PortReopener::RetryIntervalMs + 2000));
    QCOMPARE(reopened.first().at(0).toString(), link);
    QVERIFY(m_loop->isPortOpen());
    QVERIFY(!m_loop->isReopening());

    // Reading goes on with no Stop and Start; what came before is kept, the
    // frame cut by the pull is not taken.
    QVERIFY(pty->write(arrivalFrame(4) + arrivalFrame(5)));
    QVERIFY(waitIdle(4));
    QStringList arrived;
    for (int i = 1; i < m_state->ArrivalList().size(); ++i)
        arrived << m_state->ArrivalList()[i].ELCode;
    // P0000003 is missing because its cut bytes were dropped. Reading after the reopen starts
    // clean at the next frame.
    QCOMPARE(arrived, (QStringList{"P0000001", "P0000002", "P0000004", "P0000005"}));
    QCOMPARE(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size(), 5);
    // One journal, every frame taken in it.
    QFile journal(m_loop->journalPath());
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray lines = journal.readAll();
    // Journal lines hold each frame as uppercase hex bytes separated by spaces, which is the form
    // that toHex(' ').toUpper() gives.
    for (int i : {1, 2, 4, 5})
        QVERIFY2(lines.contains(arrivalFrame(i).toHex(' ').toUpper()),
                 qPrintable(QString::number(i)));

    // Stop during the tries ends them too.
    pty->close();
    QVERIFY(failed.wait(5000));
    QSignalSpy stopped(m_loop.get(), &ReceiveLoop::stopped);
    m_loop->stop();
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 5000);
    QVERIFY(!m_loop->isReopening());
}

void tst_ReceiveLoop::burstLosesNothing()
{
    // 20000 frames of 15 bytes make 300000 bytes, far more than the 8000 detections the ring can
    // hold at once.
    constexpr int count = 20000;
    makeRace(count);
    PseudoTerminal pty;
    QVERIFY(startOn(pty));

    int mostWaiting = 0;
    connect(m_loop.get(), &ReceiveLoop::queuePositionChanged, this, [&] {
        // Counts waiting entries in a ring of 8001 slots, of which at most 8000 can be used. For
        // example, write 5 and read 7990 give (5 - 7990 + 8001) % 8001 = 16.
        const int waiting = (m_loop->writeIndex() - m_loop->readIndex() + 8001) % 8001;
        mostWaiting = std::max(mostWaiting, waiting);
    });

    QByteArray burst;
    burst.reserve(count * 15);
    for (int i = 1; i <= count; ++i)
        burst += arrivalFrame(i);
    // Writing on a background thread keeps the test's event loop free to run the receive loop
    // while the master end fills.
    pty.writeInBackground(burst);
    QVERIFY(waitIdle(count, 120000));
    QVERIFY(pty.backgroundDone());

    QCOMPARE(m_loop->framesTaken(), count);
    QCOMPARE(m_loop->detectionsProcessed(), count);
    // The ring reached its limit of 8000 waiting entries. Because every frame was still taken and
    // processed, none was overwritten.
    QCOMPARE(mostWaiting, 8000); // the ring was full and overwrote nothing
    const PigeonList &arrivals = m_state->ArrivalList();
    QCOMPARE(arrivals.size(), count + 1);
    // Checks every place, but reports only the first one that is wrong, to keep the output short.
    for (int place = 1; place <= count; ++place) {
        if (arrivals[place].ELCode != QString::fromLatin1(pigeonCode(place)))
            QFAIL(qPrintable(
                QStringLiteral("place %1 holds %2").arg(place).arg(arrivals[place].ELCode)));
    }
    QCOMPARE(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size(),
             count + 1);
}

void tst_ReceiveLoop::stopDuringBurst()
{
    constexpr int count = 5000;
    makeRace(count);
    PseudoTerminal pty;
    QVERIFY(startOn(pty));

    // Stop chosen while the loop works through the burst (from a window
    // answering a signal, within a turn), with detections still queued.
    qint64 processedAtStop = -1;
    int queuedAtStop = 0;
    // Calls stop() from inside the arrivalAdded handler for place 100, as a window reacting to the
    // signal would. This happens in the middle of a turn, with detections still queued.
    connect(m_state.get(), &RaceState::arrivalAdded, this, [&](int place) {
        if (place != 100)
            return;
        processedAtStop = m_loop->detectionsProcessed();
        queuedAtStop = (m_loop->writeIndex() - m_loop->readIndex() + 8001) % 8001;
        m_loop->stop();
    });
    QSignalSpy stopped(m_loop.get(), &ReceiveLoop::stopped);
    QByteArray burst;
    for (int i = 1; i <= count; ++i)
        burst += arrivalFrame(i);
    pty.writeInBackground(burst);

    QVERIFY(stopped.wait(10000));
    QVERIFY(!m_loop->isRunning());
    // Waits a little longer to check that stopped is not emitted a second time.
    QTest::qWait(200);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(processedAtStop >= 100);
    QVERIFY(queuedAtStop > 0);
    // Everything already read was recorded, in order, and saved.
    const qint64 taken = m_loop->framesTaken();
    // Detections that were still queued at stop were processed anyway. Every frame taken before
    // the loop ended is recorded in order and saved.
    QVERIFY(taken >= processedAtStop + queuedAtStop);
    QCOMPARE(m_loop->detectionsProcessed(), taken);
    QCOMPARE(m_state->ArrivalList().size(), taken + 1);
    for (int place = 1; place <= taken; ++place)
        QCOMPARE(m_state->ArrivalList()[place].ELCode, QString::fromLatin1(pigeonCode(place)));
    QCOMPARE(readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile).list.size(),
             taken + 1);
    pty.close();
}

void tst_ReceiveLoop::noTurnInsideATurn()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));

    // The window answers the first arrival with an event loop of its own,
    // as a message box does; more frames come in meanwhile.
    qint64 processedBefore = -1, processedAfter = -1;
    // Runs a nested event loop inside the handler for place 1, as a message box does. Frames 3 and
    // 4 are written while it runs.
    connect(m_state.get(), &RaceState::arrivalAdded, this, [&](int place) {
        if (place != 1)
            return;
        processedBefore = m_loop->detectionsProcessed();
        QEventLoop dialog;
        QTimer::singleShot(10, &dialog, [&] { pty.write(arrivalFrame(3) + arrivalFrame(4)); });
        QTimer::singleShot(200, &dialog, &QEventLoop::quit);
        dialog.exec();
        processedAfter = m_loop->detectionsProcessed();
    });
    QVERIFY(pty.write(arrivalFrame(1) + arrivalFrame(2)));
    QVERIFY(waitIdle(4));

    // The count did not change while the nested loop ran, so the loop started no new turn inside
    // its current one.
    QCOMPARE(processedAfter, processedBefore); // nothing ran inside the turn
    QCOMPARE(m_state->ArrivalList().size(), 5);
    for (int place = 1; place <= 4; ++place)
        QCOMPARE(m_state->ArrivalList()[place].ELCode, QString::fromLatin1(pigeonCode(place)));
}

void tst_ReceiveLoop::journalOneLinePerFrame()
{
    makeRace(5);
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    const QString journal = m_loop->journalPath();
    // The journal is named RACE.LOG and sits with the release files.
    QCOMPARE(QFileInfo(journal).fileName(), QStringLiteral("RACE.LOG"));

    // Every frame in this list is journaled, including the second reading, the stray and the frame
    // with an impossible hour.
    const QList<QByteArray> taken{
        arrivalFrame(1),
        arrivalFrame(2),
        frame(1, 4, 10, 5, 0, 0, pigeonCode(1)), // a second reading
        frame(1, 4, 10, 5, 0, 0, "UNKNOWN1"),    // a stray
        frame(1, 4, 99, 5, 0, 0, pigeonCode(3)), // an impossible hour
        arrivalFrame(4),
    };
    QByteArray stream;
    for (const QByteArray &f : taken)
        stream += f;
    // Nine bytes of a frame, then arrivalFrame(5)'s 0xFF starts a new frame. The cut frame is
    // neither journaled nor queued.
    stream += frame(1, 1, 10, 0, 0, 0, "ABC").left(9); // cut by the next start: never taken
    stream += arrivalFrame(5);
    QVERIFY(pty.write(stream));
    QVERIFY(waitIdle(6));

    // The impossible hour was journaled, never queued.
    QCOMPARE(m_loop->framesRejected(), 1);
    const int three = FindPigeon(m_state->PigeonList(), QString::fromLatin1(pigeonCode(3)));
    QVERIFY(!m_state->PigeonList()[three].Arrived);
    // The header entry plus UNKNOWN1. The second reading of P0000001 is not counted as a stray.
    QCOMPARE(m_state->StrayList().size(), 2);

    // Frame lines, and the marks between them.
    QStringList marks;
    // Splits the journal into frame lines and lines starting with '#'. It fills marks as it goes
    // and returns the frame lines.
    const auto readLines = [&] {
        QFile file(journal);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringList{};
        QStringList frames;
        marks.clear();
        for (const QString &line :
             QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            (line.startsWith(QLatin1Char('#')) ? marks : frames) << line;
        return frames;
    };
    QStringList lines = readLines();
    // The six taken frames plus arrivalFrame(5) give seven frame lines.
    QCOMPARE(lines.size(), taken.size() + 1);
    // A new journal starts with a mark; the save at the end of the burst
    // marks it, with what the files then hold.
    QVERIFY2(marks.value(0).startsWith(QStringLiteral("# start ")), qPrintable(marks.join('|')));
    // The arrivals are P0000001, P0000002, P0000004 and P0000005. The one stray is UNKNOWN1.
    QVERIFY2(marks.last().startsWith(QStringLiteral("# saved ")) &&
                 marks.last().endsWith(QStringLiteral(" arrivals=4 strays=1")),
             qPrintable(marks.join('|')));
    // A line is a timestamp with milliseconds, a space, then exactly 15 uppercase hex bytes
    // separated by single spaces.
    const QRegularExpression shape(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) ((?:[0-9A-F]{2} "
                       "){14}[0-9A-F]{2})$"));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = shape.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        QVERIFY(QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                    .isValid());
        const QByteArray sent = i < taken.size() ? taken[i] : arrivalFrame(5);
        QCOMPARE(match.captured(2), QString::fromLatin1(sent.toHex(' ').toUpper()));
    }

    // A second run appends; nothing written before changes.
    QSignalSpy stopped(m_loop.get(), &ReceiveLoop::stopped);
    m_loop->stop();
    QCOMPARE(stopped.count(), 1); // between turns, Stop ends the run at once
    QVERIFY(startOn(pty));
    QVERIFY(pty.write(frame(2, 1, 10, 7, 0, 0, "UNKNOWN2")));
    QVERIFY(waitIdle(1));
    const QStringList after = readLines();
    // The second run adds exactly one frame line. The earlier lines are unchanged, so the journal
    // is appended to and never rewritten.
    QCOMPARE(after.size(), lines.size() + 1);
    QCOMPARE(after.mid(0, lines.size()), lines);
}

void tst_ReceiveLoop::failedSaveIsRetried()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    QSignalSpy failures(m_loop.get(), &ReceiveLoop::saveFailed);

    // A folder where the arrival file belongs: the save cannot replace it.
    QDir folder(m_state->releaseFolder());
    // A directory with the arrival file's name takes the file's place, so saving RACE.AAN fails.
    QVERIFY(folder.mkdir(m_release.ArrivalFile));
    QVERIFY(pty.write(arrivalFrame(1)));
    QVERIFY(waitIdle(1));
    // One failed save gives one saveFailed signal, and the message names the arrival file.
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.first().at(0).toString().contains(m_release.ArrivalFile, Qt::CaseInsensitive));

    // The next burst end saves again, even one that brought no new arrival.
    QVERIFY(folder.rmdir(m_release.ArrivalFile));
    // A second reading of pigeon 1 adds no arrival. The arrival change is still unsaved, so this
    // burst end saves again.
    QVERIFY(pty.write(frame(2, 2, 10, 9, 0, 0, pigeonCode(1))));
    QVERIFY(waitIdle(2));
    QCOMPARE(failures.count(), 1);
    const auto saved = readPigeonFile(m_state->releaseFolder(), m_release.ArrivalFile);
    QCOMPARE(saved.list.size(), 2);
    QCOMPARE(saved.list[1].ELCode, QString::fromLatin1(pigeonCode(1)));
    // UnitNo stays 1 because the later reading from unit 2 did not replace the first.
    QCOMPARE(saved.list[1].UnitNo, 1);
}

void tst_ReceiveLoop::idleMonitoringSleeps()
{
    PseudoTerminal pty;
    QVERIFY(startOn(pty));
    QVERIFY(pty.write(arrivalFrame(1)));
    QVERIFY(waitIdle(1));

    // Monitoring with no traffic must leave the processor alone: a loop that
    // polls would use a whole core here.
    timespec before{}, after{};
    // Measures the CPU time this process uses over 3 seconds without traffic. The limit of 0.09 s
    // is 3 % of one core.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    idle.exec();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpuSeconds =
        double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    QVERIFY2(cpuSeconds < 0.03 * 3, qPrintable(QStringLiteral("%1 s of CPU").arg(cpuSeconds)));
    QVERIFY(m_loop->isRunning());

    // And it still answers at once.
    QVERIFY(pty.write(arrivalFrame(2)));
    // A short 2 s timeout, so a loop that only wakes up slowly would fail here.
    QVERIFY(waitIdle(2, 2000));
}

void tst_ReceiveLoop::simulator_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<int>("strays");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("impossible");

    // queued is the number of frames that reach the queue, and impossible is the number the loop
    // rejects.
    QTest::newRow("race")
        << QStringList{"--basket", "RACE.BIN",  "--arrivals", "30",    "--second-readings",
                       "4",        "--unknown", "3",          "--fast"}
        << 30 << 3 << 37 << 0;
    QTest::newRow("race at 115200 baud")
        << QStringList{"--basket", "RACE.BIN",  "--arrivals", "12",     "--second-readings",
                       "0",        "--unknown", "0",          "--fast", "--baud",
                       "115200"}
        << 12 << 0 << 12 << 0;
    // Stray characters, frames cut by a 255, impossible hours around 60 good frames.
    QTest::newRow("line noise") << QStringList{"--noise", "60"} << 0 << 60 << 60 << 8;
    // The monitor opens the pseudo-terminal through a fixed link.
    QTest::newRow("through a link")
        << QStringList{"--basket", "RACE.BIN",  "--arrivals", "5",      "--second-readings",
                       "1",        "--unknown", "1",          "--fast", "--link",
                       "LINK"}
        << 5 << 1 << 7 << 0;
}

void tst_ReceiveLoop::simulator()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, arrivals);
    QFETCH(int, strays);
    QFETCH(int, queued);
    QFETCH(int, impossible);

    // 50 pigeons, so every arrival count in the rows fits the race.
    makeRace(50);
    const QString link = m_dir->filePath(QStringLiteral("antenna-port"));
    // Replaces the LINK placeholder with a path inside the test folder.
    arguments.replaceInStrings(QStringLiteral("LINK"), link);
    const QString program = qEnvironmentVariable("ZPV_BIN_DIR") + QStringLiteral("/antenna-sim");
    if (!QFileInfo::exists(program))
        QSKIP("antenna-sim is not built");
    QProcess sim;
    sim.start(program, QStringList{"--root", m_dir->path(), "--hold", "0"} + arguments);
    QVERIFY(sim.waitForStarted());
    // The simulator's first line on standard output is the device it serves.
    QVERIFY(sim.waitForReadyRead(10000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));

    // When a link is passed to the simulator, the loop opens the link instead of the device path.
    m_loop->setPortOverride(arguments.contains(link) ? link : device);
    QVERIFY(m_loop->start());
    // Waits for the simulator to finish sending before checking the counts.
    QVERIFY(waitUntil([&] { return sim.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(waitIdle(queued));
    QCOMPARE(m_loop->framesTaken(), queued);
    QCOMPARE(m_loop->framesRejected(), impossible);
    QCOMPARE(m_state->ArrivalList().size(), arrivals + 1);
    QCOMPARE(m_state->StrayList().size(), strays + 1);
    QSet<QString> arrived;
    for (int i = 1; i < m_state->ArrivalList().size(); ++i)
        arrived.insert(m_state->ArrivalList()[i].ELCode);
    // The number of distinct codes equals the number of arrivals, so no pigeon arrived twice.
    QCOMPARE(arrived.size(), arrivals);
}

void tst_ReceiveLoop::simulatorToAGivenPort()
{
    const QString program = qEnvironmentVariable("ZPV_BIN_DIR") + QStringLiteral("/antenna-sim");
    if (!QFileInfo::exists(program))
        QSKIP("antenna-sim is not built");
    // Frames as hex lines, one as a line of a race journal; any bytes pass.
    QFile frames(m_dir->filePath(QStringLiteral("frames.txt")));
    QVERIFY(frames.open(QIODevice::WriteOnly));
    // Lines starting with '#' and blank lines carry no bytes. The journal-style line gives only
    // the hex after its timestamp.
    frames.write("# two frames and some noise\n"
                 "# start 2026-05-09 14:03:00.000\n"
                 "FF 01 02 0C 1E 2D 32 31 32 33 34 35 36 37 38\n"
                 "# saved 2026-05-09 14:03:01.000 arrivals=1 strays=0\n"
                 "\n"
                 "00 FF 41\n"
                 "2026-05-09 14:03:07.042 FF 02 01 0D 00 00 00 41 42 43 44 45 46 47 48\n");
    frames.close();

    PseudoTerminal pty;
    QProcess sim;
    sim.start(program, {"--port", pty.slavePath(), "--line", "115200,N,8,1", "--frames",
                        frames.fileName(), "--hold", "0"});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(sim.readAllStandardOutput()).trimmed(), pty.slavePath());
    // It says what a receiver makes of the lines.
    const QByteArray summary = sim.readAllStandardError();
    // 00 FF 41 holds a start byte that the next frame cuts off, so the summary counts one frame
    // cut short.
    QVERIFY2(summary.contains("2 frames to queue") && summary.contains("1 cut short"),
             summary.constData());
    QByteArray received;
    // 15 + 3 + 15 bytes make 33, which is every byte the file describes.
    QVERIFY(waitUntil([&] {
        received += pty.readAvailable();
        return received.size() >= 33;
    }));
    QCOMPARE(received.toHex(' ').toUpper(),
             QByteArray("FF 01 02 0C 1E 2D 32 31 32 33 34 35 36 37 38 00 FF 41 "
                        "FF 02 01 0D 00 00 00 41 42 43 44 45 46 47 48"));

    // A file that is not hex is refused before anything is sent.
    QVERIFY(frames.open(QIODevice::WriteOnly));
    frames.write("FF 01 XY\n");
    frames.close();
    sim.start(program, {"--port", pty.slavePath(), "--frames", frames.fileName()});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 1);
    QVERIFY(sim.readAllStandardError().contains("line 1"));
}

// Runs the tests under a core application with no GUI, which is enough for the serial port, the
// timers and the event loops used here.
QTEST_GUILESS_MAIN(tst_ReceiveLoop)
#include "tst_receiveloop.moc"
