#pragma once

// The monitor program itself run as an operator runs it from a shell, with
// no display, and a record of the files under a folder to tell afterwards
// that nothing changed.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace fixture {

struct ProgramRun
{
    int exitCode = -1; // -1: did not end in time, -2: crashed
    QString out;
    QString err;
};

// build/bin/monitor with `arguments`, the data root `root` as $ZPV_ROOT and
// no display or platform asked for.
inline ProgramRun runMonitorProgram(const QStringList &arguments, const QString &root,
                                    const QString &workingDirectory)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("ZPV_ROOT"), root);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDirectory);
    p.start(QDir(qEnvironmentVariable("ZPV_BIN_DIR", QCoreApplication::applicationDirPath()))
                .filePath(QStringLiteral("monitor")),
            arguments);
    ProgramRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Every file under `folder` with its bytes and time of last change.
using FileSnapshot = QMap<QString, QPair<QByteArray, QDateTime>>;
inline FileSnapshot fileSnapshot(const QString &folder)
{
    FileSnapshot out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(path, {f.readAll(), QFileInfo(path).lastModified()});
    }
    return out;
}

} // namespace fixture
