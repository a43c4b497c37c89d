#pragma once

// A local FTP server for the publishing tests: Debian's pyftpdlib on
// 127.0.0.1 with a free port, plain or with required explicit TLS (a
// self-signed certificate the test hands to libcurl). start() returns once
// the server accepts connections; the server is stopped when the fixture
// goes.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#ifndef ZPV_SKYLOFT_TEST_DATA
#error "ZPV_SKYLOFT_TEST_DATA must name tests/skyloft/data"
#endif

namespace fixture {

class FtpServer
{
public:
    struct Options
    {
        bool tls = false;
        bool noRenameOver = false;
        int port = 0;     // 0: a free port
        int throttle = 0; // uploads taken at this many bytes a second (0: at once)
        QString password; // the login's password (empty: the default one)
    };

    // Serves `root`; a certificate for TLS goes to `certificate`.
    FtpServer(const QString &root, const QString &certificate)
        : m_root(root), m_certificate(certificate)
    {
    }
    ~FtpServer() { stop(); }
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    // The Debian interpreter: the one that has python3-pyftpdlib.
    static QString python()
    {
        return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                   ? QStringLiteral("/usr/bin/python3")
                   : QStringLiteral("python3");
    }

    // Empty when the server listens, else what went wrong.
    QString start() { return start(Options()); }
    QString start(const Options &options)
    {
        stop();
        m_options = options;
        QStringList arguments{QStringLiteral(ZPV_SKYLOFT_TEST_DATA "/ftpserver.py"),
                              QStringLiteral("--root"), m_root, QStringLiteral("--port"),
                              QString::number(options.port)};
        if (options.tls)
            arguments << QStringLiteral("--tls") << QStringLiteral("--cert") << m_certificate;
        if (options.noRenameOver)
            arguments << QStringLiteral("--no-rename-over");
        if (options.throttle > 0)
            arguments << QStringLiteral("--throttle") << QString::number(options.throttle);
        if (!options.password.isEmpty())
            arguments << QStringLiteral("--password") << options.password;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(python(), arguments);
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("the FTP server did not start: ") + m_process.errorString();
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (waited.elapsed() < 20000) {
            if (m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            const qsizetype at = out.indexOf("LISTENING ");
            if (at >= 0 && out.indexOf('\n', at) > at) {
                m_port = out.mid(at + 10, out.indexOf('\n', at) - at - 10).trimmed().toInt();
                if (m_port > 0)
                    return {};
            }
        }
        const QString why = QString::fromLocal8Bit(m_process.readAllStandardError());
        stop();
        return QStringLiteral("the FTP server is not listening (python3-pyftpdlib and "
                              "python3-openssl come with scripts/setup.sh): ") +
               why;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_options.tls ? QStringLiteral("ftps") : QStringLiteral("ftp"))
            .arg(m_port);
    }
    QString certificate() const { return m_certificate; }
    Options options() const { return m_options; }

private:
    QString m_root;
    QString m_certificate;
    Options m_options;
    QProcess m_process;
    int m_port = 0;
};

} // namespace fixture
