// The monitor program monitoring a pseudo-terminal keeps its diagnostic log
// in the data root: start of monitoring, the port opened, lost and reopened
// by itself, with the port's name.
#include "demo.h"
#include "pseudoterminal.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>

namespace {

// The monitor must not inherit the test's end of the line: the line only
// goes when no process holds that end open any more.
void keepPtyMastersFromChildren()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == QLatin1String("/dev/ptmx"))
            ::fcntl(fd.toInt(), F_SETFD, FD_CLOEXEC);
    }
}

} // namespace

class tst_MonitorLog : public QObject
{
    Q_OBJECT

private slots:
    void monitoringIsLogged();
};

void tst_MonitorLog::monitoringIsLogged()
{
    const QString program = qEnvironmentVariable("ZPV_BIN_DIR") + QStringLiteral("/monitor");
    if (!QFileInfo::exists(program))
        QSKIP("the monitor is not built");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    zpvdb::DemoOptions options;
    options.pigeons = 20;
    const zpv::ValueResult<QString> demo = zpvdb::makeDemo(root.path(), options);
    QVERIFY2(demo.ok, qPrintable(demo.error));

    // The port by a fixed link, as a USB adapter is named, so that the
    // line can come back as another device.
    const QString link = root.filePath(QStringLiteral("antenna-port"));
    auto pty = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::link(pty->slavePath(), link));

    keepPtyMastersFromChildren();
    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(program, {"--root", root.path(), "--port", link, "--autostart"});
    QVERIFY(monitor.waitForStarted(20000));

    const QString logPath = root.filePath(
        QStringLiteral("LOG/monitor-%1.log").arg(QDate::currentDate().toString("yyyy-MM-dd")));
    const auto log = [&] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        log().contains(QStringLiteral("zpv.capture info: Monitoring started on ") + link),
        qPrintable(log()), 20000);
    QVERIFY2(
        log().contains(QStringLiteral("zpv.capture info: Port %1 opened, 9600,N,8,1").arg(link)),
        qPrintable(log()));

    // The line goes; it comes back as another device behind the same link.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("unplugged")), link));
    pty->close();
    QTRY_VERIFY2_WITH_TIMEOUT(
        log().contains(QStringLiteral("zpv.capture warning: Port lost, reopening every 2 s: ") +
                       link),
        qPrintable(log()), 10000);
    pty = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(pty->slavePath(), link));
    QTRY_VERIFY2_WITH_TIMEOUT(
        log().contains(QStringLiteral("zpv.capture info: Port %1 reopened").arg(link)),
        qPrintable(log()), 10000);

    ::kill(pid_t(monitor.processId()), SIGTERM);
    QVERIFY(monitor.waitForFinished(10000));
    QCOMPARE(monitor.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_MonitorLog)
#include "tst_monitorlog.moc"
