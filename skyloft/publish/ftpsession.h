#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// One login to a publishing server through libcurl: FTP (TLS when the
// server offers it), FTP with required explicit TLS (ftps://) or SFTP. Calls
// block; the connection is kept between calls and made again when it was
// lost. The password is handed to libcurl only: it is never part of a URL,
// a message or a log line.

namespace zpv::publish {

struct ServerLogin
{
    QString server; // ftp://host[:port][/path], ftps://host..., sftp://host/path
    QString folder; // under the server's path
    QString user;
    QString password;
    QString caFile; // PEM certificate authority for TLS; empty = the system's
};

class FtpSession
{
public:
    // Result codes are libcurl's (0 = done); these are the ones of our own checks.
    static constexpr int NoServer = 3;    // no server set: as a malformed URL
    static constexpr int BadName = 3;     // a remote name that would leave the folder
    static constexpr int Unsupported = 1; // a scheme other than ftp, ftps, sftp

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // The login used from the next call on; a different one ends the connection.
    void setLogin(const ServerLogin &login);
    const ServerLogin &login() const { return m_login; }

    // Logs in and checks that the remote folder is there.
    int check();
    // Stores `bytes` as `name` in the remote folder: uploaded under a
    // temporary name first and then renamed over `name`, so a reader never
    // gets part of a file. A temporary file left by a failed try is
    // replaced. `name` must be a plain file name.
    int upload(const QString &name, const QByteArray &bytes);
    // Ends the connection (libcurl says goodbye to the server).
    void close();

    // What went wrong in the last call, for the operator; empty after success.
    QString lastError() const { return m_lastError; }
    // The server and folder as shown in messages (no user or password).
    QString displayLocation() const;

    // While *flag is true, a transfer in progress stops at once.
    void setAbortFlag(const std::atomic_bool *flag) { m_abort = flag; }

    // True when `name` may be used as a remote file name: not empty, not
    // "." or "..", no slash, backslash or control character.
    static bool isPlainRemoteName(const QString &name);

private:
    struct Target
    {
        QByteArray folderUrl;  // ends in '/'
        QByteArray folderPath; // SFTP: the folder's path for quoted commands
        bool sftp = false;
        bool tlsRequired = false;
    };
    static int resolveTarget(const ServerLogin &login, Target &target, QString &error);
    void *handle();
    int perform();
    void prepare(const Target &target, const QByteArray &url);
    int finish(int code, const QString &what);
    int runCommands(const Target &target, const QByteArray &url, const QList<QByteArray> &post,
                    const QString &what);

    ServerLogin m_login;
    void *m_multi = nullptr;
    void *m_curl = nullptr;
    char m_errorBuffer[256] = {};
    QString m_lastError;
    const std::atomic_bool *m_abort = nullptr;
};

} // namespace zpv::publish
