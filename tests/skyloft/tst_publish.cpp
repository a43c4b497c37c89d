// Publishing against a real FTP server on 127.0.0.1 (plain and with
// explicit TLS): logging in, the live clocking page and JSON file of a
// release, their timing, a server that goes away and comes back, names
// that would leave the remote folder, the settings, and the password.

#include "ftpserverfixture.h"
#include "ftpsession.h"
#include "listpages.h"
#include "livepublisher.h"
#include "publishlink.h"
#include "publishsettings.h"
#include "settingsstore.h"
#include "skyloftfixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zpv;
using namespace zpv::publish;
using namespace fixture;

namespace {

// The login that connectLink and the other tests use, and also what readPublishSettings returns as
// defaults.
const QString User = QStringLiteral("qexvarto");
const QString Password = QStringLiteral("lumiwep");
// Used in the refused-login rows; the log check makes sure it never appears either.
const QString WrongPassword = QStringLiteral("Wr0ng-pa55word");
// Relative to the served root; uploads land in m_served/live/club.
const QString RemoteFolder = QStringLiteral("live/club");

// Every message logged while the tests run, to prove no password is among them.
QMutex logLock;
QStringList logged;
QtMessageHandler previousHandler = nullptr;
// Keeps a copy of each message, then passes it on to the handler that was installed before.
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logLock);
        logged << message;
    }
    previousHandler(type, context, message);
}

// Index 0 is an empty entry, and arrivals 1 to count alternate between the two fanciers, odd i
// being "Zeger Noël". Arrival i has ring "BE i", band "B" plus i padded to 7 digits, and time
// 9:(i%60):(i%60),(i%100). For i = 11 that is B0000011 at 09:11:11,11.
PigeonList someArrivals(int count)
{
    PigeonList arrivals{PigeonEntry{}};
    for (int i = 1; i <= count; ++i)
        arrivals.append(pigeon(i % 2 ? "Zeger Noël" : "de Vos & Zn", QStringLiteral("BE %1").arg(i),
                               QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')), 9, i % 60,
                               i % 60, i % 100));
    return arrivals;
}

} // namespace

// Runs each case against a local FTP server that serves files from m_served, with or without TLS.
// The publishing code is driven both through PublishLink and LivePublisher and directly through
// FtpSession.
class tst_Publish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connect_data();
    void connect();
    void livePageAndJson_data();
    void livePageAndJson();
    void savesInABurstAreSentTogether();
    void uploadsRunOffTheCallingThread();
    void serverAwayAndBack();
    void serverThatWillNotRenameOverAPage();
    void namesOutsideTheFolderAreRefused();
    void retryDelays();
    void settingsDefaultsAndFileProtection();

private:
    QString startServer(FtpServer &server, const FtpServer::Options &options);
    bool connectLink(PublishLink &link, const FtpServer &server);
    // The local path where an uploaded file of this name appears on the test server.
    QString served(const QString &name) const { return m_served + "/" + RemoteFolder + "/" + name; }

    QTemporaryDir m_dir;
    // Root that the test FTP servers serve from.
    QString m_served;
    // Release folder where the races to publish are written.
    QString m_releases;
};

void tst_Publish::initTestCase()
{
    // Installed before any test runs, so every message of the run is kept.
    previousHandler = qInstallMessageHandler(keepMessage);
    QVERIFY(m_dir.isValid());
    m_served = m_dir.filePath("served");
    m_releases = m_dir.filePath("LOSSING");
    QVERIFY(QDir().mkpath(m_served + "/" + RemoteFolder));
    QVERIFY(QDir().mkpath(m_releases));
}

void tst_Publish::cleanupTestCase()
{
    // Restores the earlier handler before checking, so the checks' own output is not collected.
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logLock);
    QVERIFY(!logged.isEmpty()); // uploads and failures were logged ...
    for (const QString &message : std::as_const(logged)) {
        QVERIFY2(!message.contains(Password), qPrintable(message)); // ... without a password
        QVERIFY2(!message.contains(WrongPassword), qPrintable(message));
    }
}

QString tst_Publish::startServer(FtpServer &server, const FtpServer::Options &options)
{
    return server.start(options);
}

bool tst_Publish::connectLink(PublishLink &link, const FtpServer &server)
{
    PublishSettings settings;
    settings.folder = RemoteFolder;
    // The server's certificate is given as CA file only when the server uses TLS.
    settings.caFile = server.options().tls ? server.certificate() : QString();
    link.configure(settings);
    // True only when Connect returns 0.
    return link.Connect(server.url(), User, Password) == 0;
}

void tst_Publish::connect_data()
{
    QTest::addColumn<bool>("tls");
    // "-" means no URL at all.
    QTest::addColumn<QString>("server"); // "" = the test server's URL
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustServer"); // give libcurl the test certificate
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("ftp") << false << "" << RemoteFolder << Password << false << 0 << "";
    QTest::newRow("ftp, wrong password")
        << false << "" << RemoteFolder << WrongPassword << false << 67 << "Login denied";
    QTest::newRow("ftp, no such folder")
        << false << ""
        << "absent" << Password << false << 9 << "Logging in to ftp://127.0.0.1";
    QTest::newRow("ftps") << true << "" << RemoteFolder << Password << true << 0 << "";
    QTest::newRow("ftps, wrong password")
        << true << "" << RemoteFolder << WrongPassword << true << 67 << "Login denied";
    // A certificate nobody vouches for is refused, not used.
    QTest::newRow("ftps, unknown certificate")
        << true << "" << RemoteFolder << Password << false << 60 << "certificate";
    QTest::newRow("no server set")
        << false << "-" << RemoteFolder << Password << false << 3 << "No publishing server is set";
    QTest::newRow("not ftp") << false << "http://127.0.0.1/" << RemoteFolder << Password << false
                             << 1 << "ftp://, ftps:// or sftp://";
}

void tst_Publish::connect()
{
    QFETCH(bool, tls);
    QFETCH(QString, server);
    QFETCH(QString, folder);
    QFETCH(QString, password);
    QFETCH(bool, trustServer);
    QFETCH(int, code);
    QFETCH(QString, message);

    // Each row starts its own server; the certificate file is m_dir/cert.crt.
    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    FtpServer::Options options;
    options.tls = tls;
    const QString started = startServer(ftp, options);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    PublishLink link;
    PublishSettings settings;
    settings.folder = folder;
    if (trustServer)
        settings.caFile = ftp.certificate();
    link.configure(settings);
    // Empty takes the server's own URL, "-" gives an empty URL, and anything else is used as
    // written.
    const QString url = server.isEmpty() ? ftp.url() : server == "-" ? QString() : server;
    QElapsedTimer took;
    took.start();
    const qint16 result = link.Connect(url, User, password);
    QCOMPARE(int(result), code);
    // A refused login or certificate must come back within 20 s.
    QVERIFY(took.elapsed() < 20000);
    QVERIFY2(link.lastError().contains(message), qPrintable(link.lastError()));
    // The error text never repeats the password that was used, right or wrong.
    QVERIFY(!link.lastError().contains(password));
    if (code == 0)
        QVERIFY(link.lastError().isEmpty());
}

void tst_Publish::livePageAndJson_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("refresh");
    QTest::newRow("ftp") << false << 0;
    QTest::newRow("ftps, browser refresh") << true << 30;
}

void tst_Publish::livePageAndJson()
{
    QFETCH(bool, tls);
    QFETCH(int, refresh);
    const QString stem = tls ? "SECURE" : "PLAIN";
    // The point contains markup, so the JSON must keep it raw while the page escapes it. The race
    // has 6 basketed pigeons, 5 arrivals and release time 07:15.
    QVERIFY(writeRace(m_releases, stem, "Noyon & <Co>", "09/05/2026", someArrivals(6),
                      someArrivals(5), "07:15"));

    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    FtpServer::Options options;
    options.tls = tls;
    const QString started = startServer(ftp, options);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    PublishLink link;
    QVERIFY2(connectLink(link, ftp), qPrintable(link.lastError()));
    link.setAan(true);
    LivePublisher live(link);
    live.setRefreshSeconds(refresh);
    QSignalSpy published(&link, &PublishLink::published);
    // Follows the race by its .LOS path. The uploaded names come from the stem: PLAIN.htm,
    // PLAIN.json and so on.
    QVERIFY(live.follow(m_releases + "/" + stem + ".LOS").ok);

    // The uploaded page is the page the clocking button writes (with the
    // browser's refresh line in its head when asked for).
    const QString page = served(stem + ".htm");
    pages::PageRequest request;
    request.kind = pages::PageKind::Clocking;
    request.input = m_releases + "/" + stem + ".AAN";
    // The same clocking page, built locally for comparison.
    QByteArray local = pages::buildPage(request).value.bytes;
    QVERIFY(!local.isEmpty());
    // Adds the refresh line where PageFrame puts it, right after the head's opening line.
    if (refresh > 0)
        local.replace("<head>\r\r\n", "<head>\r\r\n<meta http-equiv='refresh' content='30'>\r\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(readAll(page), local, 5000);

    // The JSON file tells the same race.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(served(stem + ".json")), 5000);
    QJsonParseError error;
    const QJsonObject json =
        QJsonDocument::fromJson(readAll(served(stem + ".json")), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject release = json["release"].toObject();
    QCOMPARE(release["point"].toString(), QString("Noyon & <Co>"));
    QCOMPARE(release["date"].toString(), QString("09/05/2026"));
    QCOMPARE(release["time"].toString(), QString("07:15"));
    const PigeonList arrivals = readPigeonFile(m_releases, stem + ".AAN").list;
    const QJsonArray rows = json["arrivals"].toArray();
    // Index 0 of the read list is empty, so there is one JSON row per arrival, and row i−1 holds
    // place i.
    QCOMPARE(rows.size(), arrivals.size() - 1);
    for (qsizetype i = 1; i < arrivals.size(); ++i) {
        const QJsonObject row = rows.at(i - 1).toObject();
        const PigeonEntry &entry = arrivals.at(i);
        QCOMPARE(row["place"].toInt(), int(i));
        QCOMPARE(row["band"].toString(), entry.ELCode.trimmed());
        QCOMPARE(row["ring"].toString(), entry.Ringcompleet.trimmed());
        QCOMPARE(row["fancier"].toString(), entry.OwnerName.trimmed());
        // The JSON time uses a dot before the hundredths, where the page uses a comma.
        QCOMPARE(row["time"].toString(), QStringLiteral("%1:%2:%3.%4")
                                             .arg(entry.Hour, 2, 10, QLatin1Char('0'))
                                             .arg(entry.Minute, 2, 10, QLatin1Char('0'))
                                             .arg(entry.Second, 2, 10, QLatin1Char('0'))
                                             .arg(entry.Hundredths, 2, 10, QLatin1Char('0')));
    }

    // A new arrival saved by the monitor is on the server within 5 s.
    QTest::qWait(2100); // past the 2 s between uploads
    PigeonList more = someArrivals(5);
    // Six arrivals now, where five were uploaded before.
    more.append(pigeon("Nieuw", "NL 2026-0000777", "NEW00777", 9, 30, 1, 2));
    QElapsedTimer saved;
    QVERIFY(SaveArrivalList(m_releases, stem + ".AAN", more));
    saved.start();
    // On the page the ring's blank appears as "&nbsp", with no semicolon.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(page).contains("NL&nbsp2026-0000777"), 5000);
    QVERIFY2(saved.elapsed() < 5000, qPrintable(QString::number(saved.elapsed())));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(served(stem + ".json")).contains("NEW00777"), 5000);

    // No temporary file stays behind.
    QCOMPARE(QDir(m_served + "/" + RemoteFolder).entryList({"*.part"}, QDir::Files), QStringList());
    // At least two uploads: the first page and the one with the new arrival.
    QTRY_VERIFY_WITH_TIMEOUT(published.size() >= 2, 5000);
}

void tst_Publish::savesInABurstAreSentTogether()
{
    QVERIFY(
        writeRace(m_releases, "BURST", "Noyon", "09/05/2026", someArrivals(20), someArrivals(1)));
    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    const QString started = startServer(ftp, FtpServer::Options());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    PublishLink link;
    QVERIFY(connectLink(link, ftp));
    link.setAan(true);
    LivePublisher live(link);
    QSignalSpy published(&link, &PublishLink::published);
    QVERIFY(live.follow(m_releases + "/BURST.AAN").ok);
    // Waits for the first upload, so that it is not counted with the burst; hence published.size()
    // − 1 below.
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, 5000);

    // Ten saves within a second: at most one upload per 2 s, and the last
    // state is what the server ends up with.
    QElapsedTimer burst;
    burst.start();
    // Ten saves 100 ms apart, 2 to 11 arrivals each, over about a second.
    for (int n = 2; n <= 11; ++n) {
        QVERIFY(SaveArrivalList(m_releases, "BURST.AAN", someArrivals(n)));
        QTest::qWait(100);
    }
    // Place 11 right-aligned in the 4-column field is two blanks and "11", and a blank follows.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(served("BURST.htm")).contains(">&nbsp&nbsp11&nbsp"), 5000);
    // An extra 2.5 s so that a late upload would still be counted.
    QTest::qWait(2500);
    const qint64 span = burst.elapsed();
    // At most one upload per 2 s of the span, plus one. A span of about 4000 ms allows 3.
    QVERIFY2(published.size() - 1 <= span / 2000 + 1,
             qPrintable(QStringLiteral("%1 uploads in %2 ms").arg(published.size() - 1).arg(span)));
}

void tst_Publish::uploadsRunOffTheCallingThread()
{
    // The monitor's way: a plain call after each save, then straight back
    // to reading the antenna line. The upload goes on while this thread
    // does not return to its event loop at all.
    QVERIFY(writeRace(m_releases, "BUSY", "Noyon", "09/05/2026", someArrivals(3), someArrivals(3)));
    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    const QString started = startServer(ftp, FtpServer::Options());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    PublishLink link;
    QVERIFY(connectLink(link, ftp));
    link.setAan(true);
    LivePublisher live(link);

    // Only the basket and arrival file names are set.
    ReleaseInfo release;
    release.BasketFile = "BUSY.BIN";
    release.ArrivalFile = "BUSY.AAN";
    QElapsedTimer call;
    call.start();
    QVERIFY(live.publishRelease(m_releases, release).ok);
    // The call must return within 50 ms while the upload itself runs elsewhere.
    QVERIFY2(call.elapsed() < 50, qPrintable(QString::number(call.elapsed())));
    QElapsedTimer blocked;
    blocked.start();
    // Sleeps without handling events, so the file can only arrive if the upload runs on another
    // thread.
    while (blocked.elapsed() < 5000 && !QFile::exists(served("BUSY.htm")))
        QThread::msleep(20); // no events handled here
    QVERIFY(QFile::exists(served("BUSY.htm")));
}

void tst_Publish::serverAwayAndBack()
{
    QVERIFY(writeRace(m_releases, "AWAY", "Noyon", "09/05/2026", someArrivals(4), someArrivals(1)));
    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    const QString started = startServer(ftp, FtpServer::Options());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    PublishLink link;
    QVERIFY(connectLink(link, ftp));
    link.setAan(true);
    LivePublisher live(link);
    QSignalSpy failed(&link, &PublishLink::publishFailed);
    QVERIFY(live.follow(m_releases + "/AWAY.LOS").ok);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(served("AWAY.htm")), 5000);

    // The server goes; an arrival comes in; the failure is reported with
    // the next try, and the tries space out.
    const int port = ftp.port();
    ftp.stop();
    QVERIFY(SaveArrivalList(m_releases, "AWAY.AAN", someArrivals(2)));
    // 12 s leaves room for the first try and the retry after it.
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 2, 12000);
    // The numbers 2 and 4 match retryDelayMs(1) and retryDelayMs(2) in seconds.
    QCOMPARE(failed.at(0).at(1).toInt(), 2);
    QCOMPARE(failed.at(1).at(1).toInt(), 4);
    QVERIFY2(failed.at(0).at(0).toString().contains("AWAY.htm"),
             qPrintable(failed.at(0).at(0).toString()));

    // It comes back on the same address: publishing resumes by itself.
    FtpServer::Options again;
    again.port = port;
    const QString restarted = startServer(ftp, again);
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    // "BE 2" is the second arrival saved while the server was gone. 15 s covers the growing wait
    // before the next try.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(served("AWAY.htm")).contains("BE&nbsp2&nbsp"), 15000);
}

void tst_Publish::serverThatWillNotRenameOverAPage()
{
    QVERIFY(
        writeRace(m_releases, "NOREN", "Noyon", "09/05/2026", someArrivals(3), someArrivals(1)));
    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    FtpServer::Options options;
    // A server that will not rename onto a name that already exists.
    options.noRenameOver = true;
    const QString started = startServer(ftp, options);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // A temporary file left by an earlier failed try is in the way.
    QFile leftover(served("NOREN.htm.part"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a page");
    leftover.close();

    PublishLink link;
    QVERIFY(connectLink(link, ftp));
    link.setAan(true);
    LivePublisher live(link);
    QVERIFY(live.follow(m_releases + "/NOREN.LOS").ok);
    // The first upload still gets through, despite the leftover file.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(served("NOREN.htm")).contains("BE&nbsp1&nbsp"), 5000);
    QTest::qWait(2100);
    QVERIFY(SaveArrivalList(m_releases, "NOREN.AAN", someArrivals(3)));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(served("NOREN.htm")).contains("BE&nbsp3&nbsp"), 5000);
    // The leftover temporary file is gone once publishing is done.
    QVERIFY(!QFile::exists(served("NOREN.htm.part")));
}

void tst_Publish::namesOutsideTheFolderAreRefused()
{
    ReleaseInfo release;
    release.BasketFile = "x.BIN";
    for (const QString &name :
         {QString("../x.AAN"), QString("sub/x.AAN"), QString("..\\x.AAN"), QString("")}) {
        release.ArrivalFile = name;
        const ValueResult<LiveRelease> live = liveReleaseOf(m_releases, release);
        QVERIFY2(!live.ok, qPrintable(name));
    }

    FtpServer ftp(m_served, m_dir.filePath("cert.crt"));
    const QString started = startServer(ftp, FtpServer::Options());
    QVERIFY2(started.isEmpty(), qPrintable(started));
    FtpSession session;
    // URL, remote folder, user and password, with the last field left empty.
    session.setLogin({ftp.url(), RemoteFolder, User, Password, {}});
    for (const QString &name :
         {QString("../escape.htm"), QString("a/b.htm"), QString(".."), QString("x\r\nDELE y")}) {
        QCOMPARE(session.upload(name, "x"), int(FtpSession::BadName));
        QVERIFY(session.lastError().contains("not a plain file name"));
    }
    // Nothing was written above the remote folder.
    QVERIFY(!QFile::exists(m_served + "/live/escape.htm"));
    QCOMPARE(session.upload("fine.htm", "x"), 0);
    QCOMPARE(readAll(served("fine.htm")), QByteArray("x"));
}

void tst_Publish::retryDelays()
{
    // Doubling from 2 s, capped at 30 s: 32 s would be next after 16 s.
    const QList<int> expected{2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int failures = 1; failures <= expected.size(); ++failures)
        QCOMPARE(retryDelayMs(failures), expected.at(failures - 1));
    // A very large failure count still gives the cap.
    QCOMPARE(retryDelayMs(1000), 30000);
}

void tst_Publish::settingsDefaultsAndFileProtection()
{
    const QString file = settingsFilePath();
    QVERIFY(!file.isEmpty());
    // Removed, so that the first read sees only defaults.
    QFile::remove(file);

    ValueResult<PublishSettings> read = readPublishSettings();
    QCOMPARE(read.value.server, QString());
    QCOMPARE(read.value.user, QString("qexvarto"));
    QCOMPARE(read.value.password, QString("lumiwep"));
    QCOMPARE(read.value.refreshSeconds, 30);

    // Written by hand, readable by all: the first read closes it.
    writeSetting("Monitor", "Poort", "1");
    writeSetting("Online", "Password", "typed-in");
    // The owner keeps read and write, while group and others get read.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    read = readPublishSettings();
    // Tightening the permissions raises no warning.
    QVERIFY(read.warnings.isEmpty());
    QCOMPARE(read.value.password, QString("typed-in"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The user bits are masked off because they repeat the owner bits for the file's owner.
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             ownerOnly);

    PublishSettings settings;
    settings.server = "ftps://ftp.example.org";
    settings.folder = "uitslagen";
    settings.password = "n3w";
    // 0 is a value of its own, kept as it is rather than replaced by the default 30.
    settings.refreshSeconds = 0;
    QVERIFY(writePublishSettings(settings).ok);
    // Another program saving its own settings keeps the file closed.
    writeSetting("Monitor", "Release", "BASKET.LOS");
    // The file stays owner-only after writeSetting saves another section.
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             ownerOnly);
    read = readPublishSettings();
    QCOMPARE(read.value.server, settings.server);
    QCOMPARE(read.value.folder, settings.folder);
    QCOMPARE(read.value.password, settings.password);
    QCOMPARE(read.value.refreshSeconds, 0);
}

QTEST_GUILESS_MAIN(tst_Publish)
#include "tst_publish.moc"
