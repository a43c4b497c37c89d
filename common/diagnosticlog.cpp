/*
 * Installs a Qt message handler that appends each message, with its time, category and level, to a
 * daily file `<program>-yyyy-MM-dd.log` in the LOG folder of a root. Registered secrets are
 * replaced by *** before anything is written or passed on. Warnings and worse go on to the handler
 * that was in place before, or to stderr when there was none; while the log is not installed,
 * every message goes there. All state sits in one mutex-guarded LogState. `install` may be called
 * again to change folder or program, and `uninstall` puts the earlier handler back.
 */
#include "diagnosticlog.h"

#include "rootfolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>

Q_LOGGING_CATEGORY(zpvCommon, "zpv.common")

namespace zpv {
namespace {

// `day` and `file` describe the file now open. `previous` is the handler replaced at install:
// forwarded messages reach it, and uninstall restores it.
struct LogState
{
    QMutex mutex;
    bool installed = false;
    QString folder;
    QString program;
    QDate day;
    QFile file;
    QStringList secrets;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    // A function-local static, so it is built on first use, which works even for messages logged
    // before install.
    static LogState s;
    return s;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

QString fileFor(const LogState &s, const QDate &day)
{
    return QDir(s.folder).filePath(
        QStringLiteral("%1-%2.log").arg(s.program, day.toString(QStringLiteral("yyyy-MM-dd"))));
}

// Caller holds the mutex. Opens today's file when the day has changed.
void openFor(LogState &s, const QDate &day)
{
    // A failed open leaves the file closed, so the next message tries again rather than giving up
    // for the day.
    if (s.file.isOpen() && s.day == day)
        return;
    s.file.close();
    s.day = day;
    s.file.setFileName(fileFor(s, day));
    // Append lets a restart on the same day add to that day's file. Text mode turns the "\n" into
    // the platform line ending.
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        std::fprintf(stderr, "The diagnostic log %s cannot be written: %s\n",
                     qPrintable(s.file.fileName()), qPrintable(s.file.errorString()));
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &s = state();
    // Masked on a copy, so the file and the forwarded handler both get the masked text.
    QString text = message;
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        for (const QString &secret : std::as_const(s.secrets))
            text.replace(secret, QStringLiteral("***"));
        // Copied here and called only after the lock is released, so the earlier handler never
        // runs while this non-recursive mutex is held.
        previous = s.previous;
        if (s.installed) {
            const QDateTime now = QDateTime::currentDateTime();
            openFor(s, now.date());
            if (s.file.isOpen()) {
                const QString line =
                    QStringLiteral("%1 %2 %3: %4\n")
                        .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                             QString::fromLatin1(context.category ? context.category : "default"),
                             QString::fromLatin1(levelName(type)), text);
                // Flushed line by line, so the lines written before a crash are in the file.
                s.file.write(line.toUtf8());
                s.file.flush();
            }
        }
    }
    // QtInfoMsg comes last in QtMsgType: compare by name, not by order.
    const bool warningOrWorse = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    // An info message while installed lands only in the file; a warning lands in the file and is
    // also forwarded.
    if (warningOrWorse || !s.installed) {
        if (previous)
            previous(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

} // namespace

bool DiagnosticLog::install(const QString &root, const QString &program)
{
    LogState &s = state();
    const QString folder = resolvePath(root, QStringLiteral("LOG"));
    // On failure nothing is changed, and any handler already installed keeps writing to its old
    // folder.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "The diagnostic log folder %s cannot be made.\n", qPrintable(folder));
        return false;
    }
    {
        QMutexLocker lock(&s.mutex);
        s.folder = folder;
        s.program = program;
        // Closing the file and clearing the day makes openFor open the file for the new folder and
        // program at the next message.
        s.file.close();
        s.day = QDate();
        // Chained only on the first install. A second call would otherwise record this handler as
        // its own predecessor and recurse on every warning.
        if (!s.installed)
            s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
    return true;
}

void DiagnosticLog::uninstall()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
    s.installed = false;
    s.file.close();
}

QString DiagnosticLog::currentFile()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    // Gives today's name even before a message has opened it, and an empty string while the log is
    // not installed.
    return s.installed ? fileFor(s, QDate::currentDate()) : QString();
}

void DiagnosticLog::addSecret(const QString &secret)
{
    // Empty secrets are ignored and duplicates are kept once. A secret masks only messages logged
    // after it is added.
    if (secret.isEmpty())
        return;
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.secrets.contains(secret))
        s.secrets.append(secret);
}

} // namespace zpv
