#pragma once

// What the race-day tests share: the built programs run as separate
// processes, a private X display on which the test types at the monitor's
// windows as an operator does (Xvfb and xdotool: keys and window titles
// only, nothing of the windows' insides), and independent readers of what
// the antenna simulator sent, of the race journal and of the release
// files, to hold them against each other.

#include "releasefiles.h"
#include "rootfolder.h"
#include "text8bit.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <functional>

namespace e2e {

inline QString program(const QString &name)
{
    return QDir(qEnvironmentVariable("ZPV_BIN_DIR", QCoreApplication::applicationDirPath()))
        .filePath(name);
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Polls `done` while the event loop runs, up to `timeoutMs`.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// A program run to its end.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString text() const
    {
        return QStringLiteral("exit %1\n%2%3")
            .arg(exitCode)
            .arg(QString::fromLocal8Bit(out), QString::fromLocal8Bit(err));
    }
};

inline QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("ZPV_TEST_STOP_AT"));
    return env;
}

inline Run run(const QString &name, const QStringList &arguments, int timeoutMs = 60000,
               const QProcessEnvironment &env = offscreen())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program(name), arguments);
    Run result;
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// /proc/<pid>/stat says the process stopped itself (state T).
inline bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
}

// ------------------------------------------------------------ the desk

// A private X display (Xvfb) and xdotool typing at the windows on it.
class Desk
{
public:
    ~Desk()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // Empty once the display is up, else why not.
    QString start()
    {
        for (const char *tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (scripts/setup.sh installs it)")
                    .arg(QString::fromLatin1(tool));
        }
        // Xvfb picks a free display and says which on standard output.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        QByteArray out;
        waitUntil(
            [&] {
                out += m_server.readAllStandardOutput();
                return out.contains('\n') || m_server.state() != QProcess::Running;
            },
            20000);
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display: ") +
                   QString::fromLocal8Bit(m_server.readAllStandardError());
        m_display = QStringLiteral(":%1").arg(number);
        return {};
    }

    // The environment of a program shown on this display.
    QProcessEnvironment env() const
    {
        QProcessEnvironment env = offscreen();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

    // xdotool's output; *ok says whether it exited 0.
    QString xdo(const QStringList &arguments, bool *ok = nullptr) const
    {
        QProcess tool;
        tool.setProcessEnvironment(env());
        tool.start(QStringLiteral("xdotool"), arguments);
        const bool done = tool.waitForFinished(15000);
        if (!done)
            tool.kill(), tool.waitForFinished(2000);
        if (ok)
            *ok = done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // The visible windows of `pid` titled exactly `title`.
    QStringList windows(qint64 pid, const QString &title) const
    {
        const QString found =
            xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
        return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits for such a window other than `besides`; empty when none came.
    QString window(qint64 pid, const QString &title, int timeoutMs = 20000,
                   const QString &besides = {}) const
    {
        QString id;
        waitUntil(
            [&] {
                for (const QString &w : windows(pid, title)) {
                    if (w != besides) {
                        id = w;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return id;
    }

    bool closed(qint64 pid, const QString &title, const QString &id, int timeoutMs = 20000) const
    {
        return waitUntil([&] { return !windows(pid, title).contains(id); }, timeoutMs);
    }

    // The window gets the keyboard, then the keys are pressed and released
    // one after the other (xdotool's names: F8, Return, y, Down).
    bool keys(const QString &id, const QStringList &keys) const
    {
        if (!focus(id))
            return false;
        bool ok = false;
        for (const QString &key : keys) {
            xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), key}, &ok);
            if (!ok)
                return false;
        }
        return true;
    }

    bool type(const QString &id, const QString &text) const
    {
        bool ok = focus(id);
        if (ok)
            xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text},
                &ok);
        return ok;
    }

    // Presses `key` in the window `title` of `pid` once it shows, and waits
    // until it is gone. Empty on success, else what went wrong.
    QString answer(qint64 pid, const QString &title, const QString &key,
                   int timeoutMs = 20000) const
    {
        const QString id = window(pid, title, timeoutMs);
        if (id.isEmpty())
            return QStringLiteral("no window \"%1\" came").arg(title);
        if (!keys(id, {key}))
            return QStringLiteral("%1 could not be pressed in \"%2\"").arg(key, title);
        if (!closed(pid, title, id, timeoutMs))
            return QStringLiteral("\"%1\" stayed open after %2").arg(title, key);
        return {};
    }

private:
    // The program's windows take keys once it has seen the focus arrive:
    // until then it gives them to the window that had it.
    bool focus(const QString &id) const
    {
        bool ok = false;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}, &ok);
        QTest::qWait(300);
        return ok;
    }

    QProcess m_server;
    QString m_display;
};

// --------------------------------------------------- the antenna unit

// antenna-sim on a pseudo-terminal of its own, recording what it sends.
class Sim
{
public:
    ~Sim() { stop(); }

    // Empty once its port is known, else why not.
    QString start(const QStringList &arguments, const QString &recordFile)
    {
        m_record = recordFile;
        m_process.start(program(QStringLiteral("antenna-sim")),
                        arguments + QStringList{QStringLiteral("--record"), recordFile});
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("antenna-sim did not start");
        if (!waitUntil(
                [&] {
                    return m_process.canReadLine() || m_process.state() == QProcess::NotRunning;
                },
                20000) ||
            !m_process.canReadLine())
            return QStringLiteral("antenna-sim gave no port: ") +
                   QString::fromLocal8Bit(m_process.readAllStandardError());
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return {};
    }
    QString port() const { return m_port; }
    QString record() const { return m_record; }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }
    // Its summary line once everything is sent.
    bool sentAll()
    {
        m_err += m_process.readAllStandardError();
        return m_err.contains("antenna-sim: sent ");
    }
    QString errors()
    {
        m_err += m_process.readAllStandardError();
        return QString::fromLocal8Bit(m_err);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QString m_port;
    QString m_record;
    QByteArray m_err;
};

// A monitor process; stopped with SIGKILL by the destructor if still there.
class Monitor
{
public:
    ~Monitor() { kill(); }
    bool start(const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(program(QStringLiteral("monitor")), arguments);
        return m_process.waitForStarted(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess &process() { return m_process; }
    // Ends it as a shutdown of the computer would (SIGTERM: the lists are
    // saved); the exit code, -1 for a crash or no end.
    int terminate(int timeoutMs = 20000)
    {
        if (m_process.state() == QProcess::NotRunning)
            return exitCode();
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(timeoutMs);
        return exitCode();
    }
    bool waitForEnd(int timeoutMs = 20000) { return m_process.waitForFinished(timeoutMs); }
    int exitCode() const
    {
        return m_process.state() == QProcess::NotRunning &&
                       m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }
    QString errors()
    {
        m_err += m_process.readAllStandardError();
        return QString::fromLocal8Bit(m_err);
    }

private:
    QProcess m_process;
    QByteArray m_err;
};

// ------------------------------------------ what was sent and received

// One write of the simulator: when (ms since the epoch) and the bytes.
struct Sent
{
    qint64 at = 0;
    QByteArray bytes;
};

inline QList<Sent> readRecord(const QString &path)
{
    QList<Sent> out;
    qint64 at = 0;
    for (const QByteArray &line : readBytes(path).split('\n')) {
        if (line.startsWith("# sent "))
            at = line.mid(7).trimmed().toLongLong();
        else if (!line.trimmed().isEmpty())
            out << Sent{at, QByteArray::fromHex(line.trimmed())};
    }
    return out;
}

// The frames a receiver finds in `bytes`: 255 starts a frame anywhere, 15
// characters from a 255 make one, a 255 before that cuts the frame begun.
inline QList<QByteArray> framesIn(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    QByteArray frame;
    for (const char c : bytes) {
        if (quint8(c) == 0xFF) {
            frame = QByteArray(1, c);
        } else if (!frame.isEmpty()) {
            frame.append(c);
            if (frame.size() == 15) {
                frames << frame;
                frame.clear();
            }
        }
    }
    return frames;
}

inline QByteArray allBytes(const QList<Sent> &sent)
{
    QByteArray bytes;
    for (const Sent &s : sent)
        bytes += s.bytes;
    return bytes;
}

// A time an antenna unit can send; anything else is line noise.
inline bool plausible(const QByteArray &frame)
{
    return quint8(frame[3]) <= 23 && quint8(frame[4]) <= 59 && quint8(frame[5]) <= 59 &&
           quint8(frame[6]) <= 99;
}

// The frames of the race journal, in the order journaled, from its last
// mark of `kind` on (`kind` empty: all of them).
inline QList<QByteArray> journalFrames(const QString &path, const QByteArray &fromMark = {})
{
    QList<QByteArray> frames;
    for (QByteArray line : readBytes(path).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('#')) {
            if (!fromMark.isEmpty() && line.startsWith("# " + fromMark))
                frames.clear();
            continue;
        }
        // "yyyy-MM-dd HH:mm:ss.zzz" then the 15 bytes in hexadecimal.
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3)
            continue;
        frames << QByteArray::fromHex(parts.mid(2).join());
    }
    return frames;
}

// A reading as text: "CODE unit/antenna hh:mm:ss.cc".
inline QString readingText(const QString &code, int unit, int antenna, int h, int m, int s, int cs)
{
    return QStringLiteral("%1 %2/%3 %4:%5:%6.%7")
        .arg(code.trimmed())
        .arg(unit)
        .arg(antenna)
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(cs, 2, 10, QLatin1Char('0'));
}

template <typename Entry> QString readingText(const Entry &e)
{
    return readingText(e.ELCode, e.UnitNo, e.AntennaNo, e.Hour, e.Minute, e.Second, e.Hundredths);
}

inline QString frameCode(const QByteArray &frame)
{
    return zpv::decode1252(frame.mid(7, 8));
}

inline QString readingText(const QByteArray &frame)
{
    return readingText(frameCode(frame), quint8(frame[1]), quint8(frame[2]), quint8(frame[3]),
                       quint8(frame[4]), quint8(frame[5]), quint8(frame[6]));
}

// What the arrival and stray files must hold after `frames`: the first
// reading of each band of the basket, and of each other band, in order.
struct Expected
{
    QStringList arrivals;
    QStringList strays;
};

inline Expected expectedFrom(const QList<QByteArray> &frames, const zpv::PigeonList &basket)
{
    Expected out;
    QSet<QString> seen;
    for (const QByteArray &frame : frames) {
        if (!plausible(frame))
            continue;
        const QString code = frameCode(frame);
        if (seen.contains(code))
            continue;
        seen.insert(code);
        (zpv::FindPigeon(basket, code) > 0 ? out.arrivals : out.strays) << readingText(frame);
    }
    return out;
}

struct Files
{
    QStringList arrivals;
    QStringList strays;
    zpv::PigeonList basket;
    QString fault; // a file missing or damaged
};

inline Files releaseFiles(const QString &folder, const QString &stem)
{
    Files out;
    const auto basket = zpv::readPigeonFile(folder, stem + QStringLiteral(".BIN"));
    const auto arrivals = zpv::readPigeonFile(folder, stem + QStringLiteral(".AAN"));
    const auto strays = zpv::readStrayFile(folder, stem + QStringLiteral(".VRE"));
    if (!basket.status || basket.damaged || !arrivals.status || arrivals.damaged ||
        (strays.existed && (!strays.status || strays.damaged)))
        out.fault = QStringLiteral("a file of %1 is missing or damaged").arg(stem);
    out.basket = basket.list;
    for (qsizetype i = 1; i < arrivals.list.size(); ++i)
        out.arrivals << readingText(arrivals.list[i]);
    for (qsizetype i = 1; i < strays.list.size(); ++i)
        out.strays << readingText(strays.list[i]);
    return out;
}

// Where the basket's marks differ from the arrival records; empty when
// every arrived pigeon is marked with its arrival's time and no other is.
inline QString basketAgainstArrivals(const Files &files)
{
    QHash<QString, QString> arrived;
    for (const QString &a : files.arrivals)
        arrived.insert(a.section(QLatin1Char(' '), 0, 0), a.section(QLatin1Char(' '), 1));
    for (qsizetype i = 1; i < files.basket.size(); ++i) {
        const zpv::PigeonEntry &p = files.basket[i];
        const QString code = p.ELCode.trimmed();
        if (p.Arrived != arrived.contains(code) ||
            (p.Arrived && readingText(p).section(QLatin1Char(' '), 1) != arrived.value(code)))
            return QStringLiteral("basket mark of %1").arg(code);
    }
    return {};
}

// The items of `wanted` that `list` lacks, in their order: empty when
// `wanted` is a subsequence of `list`.
template <typename T> QString missingFrom(const QList<T> &list, const QList<T> &wanted)
{
    qsizetype at = 0, missing = 0;
    for (const T &item : wanted) {
        const qsizetype found = list.indexOf(item, at);
        if (found < 0)
            ++missing;
        else
            at = found + 1;
    }
    return missing == 0 ? QString()
                        : QStringLiteral("%1 of %2 missing or out of order (%3 in the list)")
                              .arg(missing)
                              .arg(wanted.size())
                              .arg(list.size());
}

// The first difference of two lists, for a readable failure.
inline QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        if (a != e)
            return QStringLiteral("%1 in the file, %2 expected; first difference at %3: %4 "
                                  "instead of %5")
                .arg(actual.size())
                .arg(expected.size())
                .arg(i + 1)
                .arg(a, e);
    }
    return {};
}

// ------------------------------------------------------- the database

// Rows of `sql` on the root's database, each row's columns joined by '|'.
inline QStringList queryRows(const QString &root, const QString &sql)
{
    QStringList rows;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(zpv::resolvePath(root, QStringLiteral("ZPV.MDB")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QStringList columns;
                    for (int c = 0; c < query.record().count(); ++c)
                        columns << query.value(c).toString();
                    rows << columns.join(QLatin1Char('|'));
                }
            } else {
                rows << QStringLiteral("error: ") + query.lastError().text();
            }
        } else {
            rows << QStringLiteral("error: ") + db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

inline QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Whether `words` all occur in `text`, in that order.
inline QString inOrder(const QString &text, const QStringList &words)
{
    qsizetype at = 0;
    for (const QString &word : words) {
        const qsizetype found = text.indexOf(word, at);
        if (found < 0)
            return QStringLiteral("%1 missing or out of order").arg(word);
        at = found + word.size();
    }
    return {};
}

} // namespace e2e
