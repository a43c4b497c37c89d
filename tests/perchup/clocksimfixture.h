#pragma once

// The race clock played by the real clock-sim program on a pseudo-terminal,
// and basket files written as the monitor writes them.

#include "clockframe.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "text8bit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace fixture {

template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 20000);

// Run by hand, outside CTest, a test must not touch the operator's settings.
inline void usePrivateSettings()
{
    static QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

inline QString binDir()
{
    const QString dir = qEnvironmentVariable("ZPV_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// clock-sim with the given options, recording the codes and every byte it
// receives. Its stdout lines after the device path are its events.
class ClockSim
{
public:
    explicit ClockSim(const QStringList &options = {})
    {
        m_process.setProgram(binDir() + QStringLiteral("/clock-sim"));
        m_process.setArguments(QStringList{QStringLiteral("--record"), recordPath(),
                                           QStringLiteral("--raw"), rawPath()} +
                               options);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("clock-sim did not start: ") + m_process.errorString();
            return;
        }
        for (int i = 0; i < 500 && m_path.isEmpty(); ++i) {
            m_process.waitForReadyRead(10);
            readLines();
            if (m_process.state() == QProcess::NotRunning)
                break;
        }
        if (m_path.isEmpty())
            m_error = QStringLiteral("clock-sim gave no device: ") +
                      QString::fromLocal8Bit(m_process.readAllStandardError());
    }
    ~ClockSim() { stop(); }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

    QStringList events()
    {
        readLines();
        return m_events;
    }
    bool hasEvent(const QString &start)
    {
        const QStringList all = events();
        return std::any_of(all.begin(), all.end(),
                           [&](const QString &e) { return e.startsWith(start); });
    }
    // Waits (running the event loop) until an event starting with `start` came.
    bool waitForEvent(const QString &start, int timeoutMs = 10000)
    {
        return waitUntil([&] { return hasEvent(start); }, timeoutMs);
    }

    QByteArray raw() const { return readFile(rawPath()); }
    QList<QByteArray> codes() const
    {
        QList<QByteArray> codes;
        const QByteArray all = readFile(recordPath());
        // Codes may hold any byte but a newline ends each one: 8 bytes and '\n'.
        for (qsizetype at = 0; at + 9 <= all.size(); at += 9)
            codes << all.mid(at, 8);
        return codes;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

private:
    QString recordPath() const { return m_dir.filePath(QStringLiteral("codes.txt")); }
    QString rawPath() const { return m_dir.filePath(QStringLiteral("raw.bin")); }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void readLines()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            if (m_path.isEmpty())
                m_path = line;
            else
                m_events << line;
        }
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_buffer;
    QString m_path;
    QStringList m_events;
    QString m_error;
};

// A band code for pigeon i, in an order that is not sorted.
inline QByteArray pigeonCode(int i)
{
    return QByteArray::number((i * 7919) % 100000000, 10).rightJustified(8, '0');
}

inline QList<QByteArray> pigeonCodes(int count)
{
    QList<QByteArray> codes;
    for (int i = 1; i <= count; ++i)
        codes << pigeonCode(i);
    return codes;
}

// The basket file `basket.bin` of `root` holding these codes in this order.
inline bool writeBasket(const QString &root, const QList<QByteArray> &codes)
{
    zpv::PigeonList list{zpv::PigeonEntry{}};
    for (int i = 0; i < codes.size(); ++i) {
        zpv::PigeonEntry entry;
        entry.IDDuif = i + 1;
        entry.ELCode = zpv::decode1252(codes[i]);
        entry.Ringcompleet = zpv::padField(QStringLiteral("NL-2026-%1").arg(i + 1), 30);
        entry.OwnerName = zpv::padField(QStringLiteral("Fancier %1").arg(i % 7), 50);
        list << entry;
    }
    QDir(root).mkpath(QStringLiteral("LOSSING"));
    return zpv::SavePigeonList(zpv::releaseFolder(root), QStringLiteral("basket.bin"), list).ok;
}

// What the clock must receive: ESC ENQ, the count, and the frames of the
// first `frames` codes (all `count` when -1).
inline QByteArray expectedLine(const QList<QByteArray> &codes, int count, int frames = -1)
{
    QByteArray line("\x1b\x05");
    line += QByteArray::number(count).rightJustified(4, '0') + '\r';
    for (int i = 0; i < (frames < 0 ? count : frames); ++i)
        line += zpv::ClockFrame(codes[i]);
    return line;
}

// Runs the event loop until `done` holds. (QTest::qWaitFor sleeps 10 ms
// between its passes, which would time the harness, not the upload, when
// every pigeon is a round trip.)
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QTimer deadline;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(2);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// Nobody holds the device: a second open of a port that is still open fails.
inline bool portIsFree(const QString &path)
{
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

} // namespace fixture
