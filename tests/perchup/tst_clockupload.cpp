// The upload to the race clock through a real pseudo-terminal against the
// clock-sim program: what the clock receives, each way the clock can
// refuse or fall silent, Cancel, and the port and the file closed however
// the upload ends.

#include "clockframe.h"
#include "clocksettings.h"
#include "clocksimfixture.h"
#include "clockuploader.h"
#include "seriallinesettings.h"
#include "settingsstore.h"

#include <QtTest>

#include <optional>

using namespace zpv;
using fixture::ClockSim;

namespace {

// Collects what one upload reports: each progress signal in order, and the final report once
// finished arrives. Tests read `report` only after wait() or after a call that ends the upload at
// once.
struct Run
{
    // Lives inside Run, so the connections made in the constructor end with it; a test makes a new
    // Run for each upload.
    ClockUploader uploader;
    // Pairs of (pigeon, count) as emitted. For a full upload of 120 pigeons this runs (1,120)
    // through (120,120).
    QList<std::pair<int, int>> progress;
    // Empty until finished is emitted, so has_value() is the sign that the upload ended.
    std::optional<ClockUploader::Report> report;

    Run()
    {
        // The lambdas have no context object and capture this. That holds only because the
        // uploader is a member and dies with the Run.
        QObject::connect(&uploader, &ClockUploader::progress, [this](int pigeon, int count) {
            progress.append({pigeon, count});
        });
        QObject::connect(&uploader, &ClockUploader::finished,
                         [this](const ClockUploader::Report &r) { report = r; });
    }
    // Runs the event loop, which the uploader needs to make progress, until the report arrives or
    // the timeout passes. It returns false on timeout, so QVERIFY(run.wait()) fails instead of
    // hanging.
    bool wait(int timeoutMs = 20000)
    {
        // waitUntil checks every 2 ms rather than sleeping, so long uploads time the uploader, not
        // the harness.
        return fixture::waitUntil([this] { return report.has_value(); }, timeoutMs);
    }
    // Port and file are let go, and the report came once.
    bool allClosed() const
    {
        return !uploader.isRunning() && !uploader.isPortOpen() && !uploader.isBasketOpen();
    }
};

} // namespace

// Each test writes a basket under a fresh temporary root, starts clock-sim on a pseudo-terminal
// and compares the report with the bytes clock-sim recorded.
class tst_ClockUpload : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test reads or writes settings. When XDG_CONFIG_HOME is unset,
    // QSettings is pointed at a temporary folder.
    void initTestCase() { fixture::usePrivateSettings(); }
    void init();

    void checkBytes_data();
    void checkBytes();
    void fullUpload();
    void checkBytesOnTheLine();
    void emptyBasketSendsCountZero();
    void largeBasketIsCutTo4800();
    void refusals_data();
    void refusals();
    void oneCharacterAnswerWaitsUntilCancel_data();
    void oneCharacterAnswerWaitsUntilCancel();
    void cancelBetweenPigeons();
    void lostLineEndsTheUpload();
    void basketFaultsSendNothing_data();
    void basketFaultsSendNothing();
    void badSettingsWriteNothing_data();
    void badSettingsWriteNothing();
    void portSettingCountsFromZero_data();
    void portSettingCountsFromZero();
    void missingSettingsGiveTheFirstPort();

private:
    // The basket file the uploader reads under the test's root. writeBasket fills the same file.
    QString basketPath() const { return clockBasketPath(m_root->path()); }
    ClockUploader::Setup setupFor(const ClockSim &sim) const
    {
        // Port path, line settings and basket path, in the order Setup takes them. The line
        // settings are fixed at 9600,N,8,1 unless a test passes its own.
        return {sim.path(), QStringLiteral("9600,N,8,1"), basketPath()};
    }

    // Replaced in init(), so every test starts from an empty root and the previous folder is
    // removed.
    std::unique_ptr<QTemporaryDir> m_root;
};

void tst_ClockUpload::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // Clears the stored settings so that missingSettingsGiveTheFirstPort sees the defaults and no
    // earlier test's writes leak in.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "ZPV", "ZPV").clear();
}

void tst_ClockUpload::checkBytes_data()
{
    // A frame is the code padded to 8 bytes, CR, then two check bytes. As the rows show, these
    // come from the sum of the 8 bytes and the CR, mod 256: `high` is its bit 7 and `low` its
    // lower seven bits.
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    // 433 mod 256 = 177: bit 7 set, 177 AND 127 = 49.
    QTest::newRow("12345678") << QByteArray("12345678") << 1 << 49;
    // 397 mod 256 = 141.
    QTest::newRow("00000000") << QByteArray("00000000") << 1 << 13;
    // 8 blanks and CR: 269 mod 256 = 13, bit 7 clear.
    QTest::newRow("blank") << QByteArray("        ") << 0 << 13;
    // A short code is padded with blanks as stored: "AB", 6 blanks, CR: 336 mod 256 = 80.
    QTest::newRow("short") << QByteArray("AB") << 0 << 80;
    // Bytes above 127 (windows-1252 letters) count with their code: 8 x 0xC9 + 13 = 1621.
    QTest::newRow("high bytes") << QByteArray(8, char(0xC9)) << 0 << 85;
}

void tst_ClockUpload::checkBytes()
{
    QFETCH(QByteArray, code);
    QFETCH(int, high);
    QFETCH(int, low);
    // The frame built for one code, checked byte by byte against the expected layout.
    const QByteArray frame = ClockFrame(code);
    QCOMPARE(frame.size(), 11);
    QCOMPARE(frame.left(8), code.leftJustified(8, ' '));
    QCOMPARE(int(frame.at(8)), 13);
    // Cast through quint8 so a check byte of 0x80 or more compares as 128..255, not as a negative
    // char.
    QCOMPARE(int(quint8(frame.at(9))), high);
    QCOMPARE(int(quint8(frame.at(10))), low);
}

void tst_ClockUpload::fullUpload()
{
    QList<QByteArray> codes = fixture::pigeonCodes(120);
    // Pigeon 58 carries a byte above 127. The upload must send it unchanged, with the check
    // computed on its code.
    codes[57] = QByteArray("CAF\xC9 001"); // a windows-1252 letter passes as stored
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    Run run;
    QVERIFY(run.uploader.UploadToClock(setupFor(sim)));
    QVERIFY(run.uploader.isRunning());
    QVERIFY(run.wait());

    // A completed upload has no warnings, and sent equals the 120 in the basket.
    QCOMPARE(run.report->end, ClockUploader::End::Completed);
    QVERIFY(run.report->result.ok);
    QVERIFY(run.report->result.warnings.isEmpty());
    QCOMPARE(run.report->sent, 120);
    QCOMPARE(run.progress.size(), 120);
    for (int i = 0; i < 120; ++i)
        QCOMPARE(run.progress[i], std::make_pair(i + 1, 120));
    QVERIFY(run.allClosed());

    // Waits for clock-sim to report the port closed before reading its files, so every byte
    // written is in raw.bin and codes.txt.
    QVERIFY(sim.waitForEvent("closed"));
    QVERIFY(sim.hasEvent("count 0120"));
    QVERIFY(sim.hasEvent("done 120 frames"));
    QVERIFY2(!sim.hasEvent("bad check"), qPrintable(sim.events().join('\n')));
    QCOMPARE(sim.codes(), codes);
    // ESC ENQ, "0120\r", then the 120 frames, with nothing extra between or after them.
    QCOMPARE(sim.raw(), fixture::expectedLine(codes, 120));

    // The next upload opens the port again and sends the same.
    Run again;
    // The same device opens again, which needs the first upload to have released the port.
    QVERIFY(again.uploader.UploadToClock(setupFor(sim)));
    QVERIFY(again.wait());
    QCOMPARE(again.report->end, ClockUploader::End::Completed);
    QCOMPARE(sim.codes(), codes);
}

void tst_ClockUpload::checkBytesOnTheLine()
{
    const QList<QByteArray> codes{"12345678", "00000000"};
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(run.wait());
    QCOMPARE(run.report->end, ClockUploader::End::Completed);
    QVERIFY(sim.waitForEvent("closed"));
    // The check bytes here are those of the checkBytes rows: 0x01 0x31 for "12345678" and 0x01
    // 0x0d for "00000000".
    QCOMPARE(sim.raw(), QByteArray("\x1b\x05"
                                   "0002\r"
                                   "12345678\r\x01\x31"
                                   "00000000\r\x01\x0d"));
    QVERIFY(!sim.hasEvent("bad check"));
}

void tst_ClockUpload::emptyBasketSendsCountZero()
{
    QVERIFY(fixture::writeBasket(m_root->path(), {}));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(run.wait());
    QCOMPARE(run.report->end, ClockUploader::End::Completed);
    // With no pigeons the count line "0000\r" is still sent and the upload completes. No progress
    // is emitted.
    QCOMPARE(run.report->count, 0);
    QVERIFY(run.progress.isEmpty());
    QVERIFY(run.allClosed());
    QVERIFY(sim.waitForEvent("closed"));
    QCOMPARE(sim.raw(), QByteArray("\x1b\x05"
                                   "0000\r"));
}

void tst_ClockUpload::largeBasketIsCutTo4800()
{
    const QList<QByteArray> codes = fixture::pigeonCodes(5000);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    // 4800 round trips need more than the default 20 seconds.
    QVERIFY(run.wait(60000));

    QCOMPARE(run.report->end, ClockUploader::End::Completed);
    // count is what the clock was told and inBasket what the file held. The extra 200 pigeons are
    // left out with a warning, not a failure.
    QCOMPARE(run.report->count, 4800);
    QCOMPARE(run.report->inBasket, 5000);
    QCOMPARE(run.report->sent, 4800);
    QCOMPARE(run.report->result.warnings,
             QStringList{"4800 of 5000 pigeons sent: the clock holds at most 4800"});
    QCOMPARE(run.progress.size(), 4800);
    QCOMPARE(run.progress.last(), std::make_pair(4800, 4800));
    QVERIFY(run.allClosed());
    QVERIFY(sim.waitForEvent("closed"));
    QVERIFY(sim.hasEvent("count 4800"));
    // The first 4800 in basket order are sent, not a sorted or sampled set.
    QCOMPARE(sim.codes(), codes.mid(0, 4800));
    QCOMPARE(sim.raw(), fixture::expectedLine(codes, 4800));
}

void tst_ClockUpload::refusals_data()
{
    // `step` is clock-sim's --refuse argument. "1" refuses ESC ENQ, "2" the count, "3" the first
    // pigeon and "3:n" pigeon n. The message number follows the step refused.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message"); // empty: the upload completes
    QTest::addColumn<int>("framesSent");
    QTest::newRow("ESC ENQ") << "1"
                             << "No communication #1" << 0;
    QTest::newRow("count") << "2"
                           << "No communication #2" << 0;
    QTest::newRow("first pigeon") << "3"
                                  << "No communication #3" << 1;
    QTest::newRow("pigeon 60") << "3:60"
                               << "No communication #3" << 60;
    QTest::newRow("pigeon 119") << "3:119"
                                << "No communication #3" << 119;
    // The last pigeon's answer is read but not checked.
    QTest::newRow("last pigeon") << "3:120" << QString() << 120;
}

void tst_ClockUpload::refusals()
{
    QFETCH(QString, step);
    QFETCH(QString, message);
    QFETCH(int, framesSent);
    const QList<QByteArray> codes = fixture::pigeonCodes(120);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim({"--refuse", step});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(run.wait());
    QVERIFY(run.allClosed());
    if (message.isEmpty()) {
        QCOMPARE(run.report->end, ClockUploader::End::Completed);
    } else {
        QCOMPARE(run.report->end, ClockUploader::End::Failed);
        QCOMPARE(run.report->result.error, message);
    }
    QCOMPARE(run.report->sent, framesSent);

    // Nothing more went out after the refusal.
    QVERIFY(sim.waitForEvent("closed"));
    QByteArray expected = fixture::expectedLine(codes, 120, framesSent);
    // expectedLine always adds the count line. A refusal at ESC ENQ must stop before it, so only
    // the two bytes are expected.
    if (step == "1")
        expected = "\x1b\x05";
    QCOMPARE(sim.raw(), expected);
}

void tst_ClockUpload::oneCharacterAnswerWaitsUntilCancel_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("framesSent");
    QTest::newRow("ESC ENQ") << "1" << 0;
    QTest::newRow("count") << "2" << 0;
    QTest::newRow("pigeon 5") << "3:5" << 5;
    QTest::newRow("last pigeon") << "3:20" << 20;
}

void tst_ClockUpload::oneCharacterAnswerWaitsUntilCancel()
{
    QFETCH(QString, step);
    QFETCH(int, framesSent);
    const QList<QByteArray> codes = fixture::pigeonCodes(20);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    // --one-char makes clock-sim answer at `step` with a single character, which the uploader
    // neither takes as a refusal nor as a full answer.
    ClockSim sim({"--one-char", step});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QByteArray expected =
        step == "1" ? QByteArray("\x1b\x05") : fixture::expectedLine(codes, 20, framesSent);
    // Waits until everything up to the step is on the line. The later wait and comparison then
    // show that nothing more follows.
    QVERIFY(fixture::waitUntil([&] { return sim.raw() == expected; }, 10000));
    // The clock said "J" only: the upload keeps waiting, the port open.
    QTest::qWait(400);
    QVERIFY(!run.report);
    QVERIFY(run.uploader.isRunning());
    QVERIFY(run.uploader.isPortOpen());
    QCOMPARE(sim.raw(), expected);

    run.uploader.cancel();
    // Cancel takes effect without running the event loop. The report is already set on the next
    // line, and a cancelled upload counts as ok.
    QVERIFY(run.uploader.UploadCancelled());
    QVERIFY(run.report);
    QCOMPARE(run.report->end, ClockUploader::End::Cancelled);
    QVERIFY(run.report->result.ok);
    QVERIFY(run.allClosed());
    QVERIFY(sim.waitForEvent("closed"));
    QCOMPARE(sim.raw(), expected);
}

void tst_ClockUpload::cancelBetweenPigeons()
{
    const QList<QByteArray> codes = fixture::pigeonCodes(50);
    QVERIFY(fixture::writeBasket(m_root->path(), codes));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));

    // Cancel comes while pigeon 10 is about to be sent.
    Run run;
    // Connected after Run's handler, so (10,50) is recorded before cancel() is called. Progress
    // for pigeon 10 comes before its frame goes out, so only 9 are sent.
    QObject::connect(&run.uploader, &ClockUploader::progress, [&](int pigeon, int) {
        if (pigeon == 10)
            run.uploader.cancel();
    });
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(run.wait());
    QCOMPARE(run.report->end, ClockUploader::End::Cancelled);
    QCOMPARE(run.report->sent, 9);
    QVERIFY(run.allClosed());
    QVERIFY(sim.waitForEvent("closed"));
    // The count told was 50; nine pigeons went out before Cancel.
    QCOMPARE(sim.raw(), fixture::expectedLine(codes, 50, 9));
    QCOMPARE(sim.codes().size(), 9);
}

void tst_ClockUpload::lostLineEndsTheUpload()
{
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(600)));
    // With 600 pigeons the upload is still running when clock-sim is stopped after the fifth
    // progress.
    ClockSim sim({"--baud", "9600"});
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(fixture::waitUntil([&] { return run.progress.size() >= 5; }, 10000));
    // The clock goes away (an unplugged cable, a clock switched off).
    sim.stop();
    QVERIFY(run.wait(10000));
    QCOMPARE(run.report->end, ClockUploader::End::Failed);
    QCOMPARE(run.report->result.error, QStringLiteral("The connection to the clock was lost"));
    QVERIFY(run.allClosed());
}

void tst_ClockUpload::basketFaultsSendNothing_data()
{
    // A basket file is a 4-byte little-endian count followed by 134-byte records. A null array
    // means no file is written at all.
    QTest::addColumn<QByteArray>("bytes"); // the file; null: no file
    QTest::addColumn<QString>("says");
    QByteArray record(134, ' ');
    QTest::newRow("missing") << QByteArray() << "does not exist";
    QTest::newRow("empty file") << QByteArray("") << "is damaged";
    QTest::newRow("negative count") << QByteArray("\xff\xff\xff\xff", 4) << "is damaged";
    // Count 3 but only two whole records, so the message gives both numbers.
    QTest::newRow("fewer records than its count")
        << QByteArray("\x03\x00\x00\x00", 4) + record + record << "should hold 3 pigeons, 2";
    // 100 bytes are not a whole record, so a count of 1 meets 0 records.
    QTest::newRow("a record cut short")
        << QByteArray("\x01\x00\x00\x00", 4) + record.left(100) << "should hold 1 pigeons, 0";
}

void tst_ClockUpload::basketFaultsSendNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    // The folder exists in every row, so only the file itself differs.
    QDir(m_root->path()).mkpath("LOSSING");
    if (!bytes.isNull()) {
        QFile file(basketPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    run.uploader.UploadToClock(setupFor(sim));
    QVERIFY(run.wait());
    QCOMPARE(run.report->end, ClockUploader::End::Failed);
    // The error names the basket by its native path.
    QVERIFY2(run.report->result.error.contains(QDir::toNativeSeparators(basketPath())),
             qPrintable(run.report->result.error));
    QVERIFY2(run.report->result.error.contains(says), qPrintable(run.report->result.error));
    QVERIFY(run.allClosed());
    // A basket fault ends the upload without holding the port: a fresh open of the device
    // succeeds.
    QVERIFY(fixture::portIsFree(sim.path()));
    QCOMPARE(sim.raw(), QByteArray());
}

void tst_ClockUpload::badSettingsWriteNothing_data()
{
    QTest::addColumn<QString>("port"); // empty: the clock-sim device
    QTest::addColumn<QString>("line");
    QTest::newRow("parity X") << QString() << "9600,X,8,1";
    QTest::newRow("three fields") << QString() << "9600,N,8";
    QTest::newRow("no speed") << QString() << ",N,8,1";
    QTest::newRow("empty") << QString() << "";
    QTest::newRow("negative port") << "-1"
                                   << "9600,N,8,1";
    QTest::newRow("not a port") << "clock"
                                << "9600,N,8,1";
    QTest::newRow("no such device") << "/dev/no-such-clock-port"
                                    << "9600,N,8,1";
}

void tst_ClockUpload::badSettingsWriteNothing()
{
    QFETCH(QString, port);
    QFETCH(QString, line);
    QVERIFY(fixture::writeBasket(m_root->path(), fixture::pigeonCodes(3)));
    ClockSim sim;
    QVERIFY2(sim.ok(), qPrintable(sim.error()));
    Run run;
    // An empty `port` column means the clock-sim device, so only the line settings are wrong in
    // those rows.
    run.uploader.UploadToClock({port.isEmpty() ? sim.path() : port, line, basketPath()});
    // It ends at once: nothing waits for a port that did not open.
    QVERIFY(run.report);
    QCOMPARE(run.report->end, ClockUploader::End::Failed);
    QCOMPARE(run.report->result.error, QStringLiteral("Something is wrong with the settings"));
    // The general message is fixed, and detail says which setting failed.
    QVERIFY(!run.report->detail.isEmpty());
    QVERIFY(run.allClosed());
    // Gives clock-sim time to report an open, had one happened, before its events are checked.
    QTest::qWait(200);
    QVERIFY2(!sim.hasEvent("open"), qPrintable(sim.events().join('\n')));
    QCOMPARE(sim.raw(), QByteArray());
}

void tst_ClockUpload::portSettingCountsFromZero_data()
{
    QTest::addColumn<QString>("poort");
    QTest::addColumn<QString>("portNumber"); // the number of the port opened
    QTest::newRow("0: the first port") << "0"
                                       << "1";
    QTest::newRow("empty: the first port") << ""
                                           << "1";
    QTest::newRow("blanks") << " 0 "
                            << "1";
    QTest::newRow("2: the third port") << "2"
                                       << "3";
}

void tst_ClockUpload::portSettingCountsFromZero()
{
    QFETCH(QString, poort);
    QFETCH(QString, portNumber);
    // clockPortName counts from zero and serialPortName from one, so setting "2" opens the third
    // port. Empty or blank settings give the first port.
    const ValueResult<QString> name = clockPortName(poort);
    QVERIFY2(name.ok, qPrintable(name.error));
    QCOMPARE(name.value, serialPortName(portNumber).value);
}

void tst_ClockUpload::missingSettingsGiveTheFirstPort()
{
    // init() cleared the settings, so these are the built-in defaults.
    const ClockPortSettings defaults = readClockSettings();
    QCOMPARE(defaults.port, QStringLiteral("0"));
    QCOMPARE(defaults.line, QStringLiteral("9600,N,8,1"));
    QCOMPARE(clockPortName(defaults.port).value, serialPortName("1").value);
#ifdef Q_OS_UNIX
    QCOMPARE(clockPortName(defaults.port).value, QStringLiteral("/dev/ttyS0"));
#endif

    // The stored values are read from section "Altrez", not the monitor's.
    writeSetting("Monitor", "Poort", "5");
    writeSetting("Altrez", "Poort", "/dev/ttyUSB1");
    writeSetting("Altrez", "Settings", "19200,E,7,2");
    const ClockPortSettings stored = readClockSettings();
    QCOMPARE(stored.port, QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(stored.line, QStringLiteral("19200,E,7,2"));
    // A device path is taken as it stands, not counted as a port number.
    QCOMPARE(clockPortName(stored.port).value, QStringLiteral("/dev/ttyUSB1"));
}

// QCoreApplication without widgets, which is enough for the serial port, QProcess and the event
// loops the waits run.
QTEST_GUILESS_MAIN(tst_ClockUpload)
#include "tst_clockupload.moc"
