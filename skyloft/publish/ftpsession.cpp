#include "ftpsession.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace zpv::publish {

namespace {

CURL *asCurl(void *handle)
{
    return static_cast<CURL *>(handle);
}

// A list of quoted commands that frees itself.
class CommandList
{
public:
    CommandList() = default;
    ~CommandList() { curl_slist_free_all(m_list); }
    CommandList(const CommandList &) = delete;
    CommandList &operator=(const CommandList &) = delete;
    void add(const QByteArray &command) { m_list = curl_slist_append(m_list, command.constData()); }
    curl_slist *list() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

struct Upload
{
    const QByteArray *bytes = nullptr;
    qsizetype sent = 0;
};

size_t readUpload(char *buffer, size_t size, size_t items, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * items;
    const auto left = size_t(upload->bytes->size() - upload->sent);
    const size_t n = std::min(room, left);
    memcpy(buffer, upload->bytes->constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

size_t discard(char *, size_t size, size_t items, void *)
{
    return size * items;
}

int abortWhenAsked(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *flag = static_cast<const std::atomic_bool *>(user);
    return flag && flag->load() ? 1 : 0;
}

// SFTP commands take paths; quotes keep blanks inside one argument.
QByteArray quotedPath(const QByteArray &path)
{
    return '"' + path + '"';
}

} // namespace

FtpSession::FtpSession()
{
    // libcurl's global set-up runs once, before any session is used.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FtpSession::~FtpSession()
{
    close();
}

void FtpSession::setLogin(const ServerLogin &login)
{
    const bool same = login.server == m_login.server && login.folder == m_login.folder &&
                      login.user == m_login.user && login.password == m_login.password &&
                      login.caFile == m_login.caFile;
    if (!same)
        close();
    m_login = login;
}

bool FtpSession::isPlainRemoteName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') ||
            c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

int FtpSession::resolveTarget(const ServerLogin &login, Target &target, QString &error)
{
    QString server = login.server.trimmed();
    if (server.isEmpty()) {
        error = QStringLiteral("No publishing server is set (settings of ZPV, section "
                               "Online, key Server).");
        return NoServer;
    }
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("ftp://"));
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        error = QStringLiteral("The publishing server \"%1\" is not a valid address.")
                    .arg(QUrl(server).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return NoServer;
    }
    QString scheme = url.scheme().toLower();
    target = Target{};
    if (scheme == QLatin1String("ftps")) {
        // Explicit TLS: plain FTP that must switch to TLS before logging in.
        scheme = QStringLiteral("ftp");
        target.tlsRequired = true;
    } else if (scheme == QLatin1String("sftp")) {
        target.sftp = true;
    } else if (scheme != QLatin1String("ftp")) {
        error = QStringLiteral("The publishing server must be an ftp://, ftps:// or sftp:// "
                               "address, not %1://.")
                    .arg(scheme);
        return Unsupported;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts) +
                                 login.folder.split(separators, Qt::SkipEmptyParts);
    QUrl base;
    base.setScheme(scheme);
    base.setHost(url.host());
    base.setPort(url.port());
    QByteArray path = "/";
    QByteArray plainPath = "/";
    for (const QString &segment : segments) {
        path += QUrl::toPercentEncoding(segment) + '/';
        plainPath += segment.toUtf8() + '/';
    }
    target.folderUrl = base.toEncoded() + path;
    target.folderPath = plainPath;
    return 0;
}

QString FtpSession::displayLocation() const
{
    Target target;
    QString error;
    if (resolveTarget(m_login, target, error) != 0)
        return m_login.server;
    const QString shown = QString::fromUtf8(target.folderUrl);
    return target.tlsRequired ? QStringLiteral("ftps") + shown.mid(3) : shown;
}

void *FtpSession::handle()
{
    if (!m_multi)
        m_multi = curl_multi_init();
    if (!m_curl)
        m_curl = curl_easy_init();
    return m_curl;
}

int FtpSession::perform()
{
    // Driven through a multi handle of our own, which keeps the connection
    // between calls: libcurl's blocking call can sit idle for a second
    // before it opens a passive data connection on a reused login, while
    // here every wait is at most a few milliseconds.
    CURLM *multi = static_cast<CURLM *>(m_multi);
    CURL *curl = asCurl(m_curl);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    int running = 1;
    CURLMcode status = CURLM_OK;
    while (running && status == CURLM_OK) {
        status = curl_multi_perform(multi, &running);
        if (running && status == CURLM_OK)
            status = curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    }
    CURLcode result = status == CURLM_OK ? CURLE_OK : CURLE_SEND_ERROR;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    curl_multi_remove_handle(multi, curl);
    return result;
}

void FtpSession::prepare(const Target &target, const QByteArray &url)
{
    CURL *curl = asCurl(handle());
    // Options go back to their defaults; the open connection stays.
    curl_easy_reset(curl);
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,sftp");
#endif
    // libcurl copies both texts; they are not kept anywhere else.
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_login.user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_login.password.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // A transfer that stalls for 30 seconds has failed.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_abort);
    if (!m_login.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(m_login.caFile).constData());
    if (target.sftp) {
        const QString knownHosts = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        if (QFileInfo::exists(knownHosts))
            curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS,
                             QFile::encodeName(knownHosts).constData());
    } else {
        // TLS whenever the server offers it; with ftps:// it must.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         long(target.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 20L);
    }
}

int FtpSession::finish(int code, const QString &what)
{
    if (code == CURLE_OK) {
        m_lastError.clear();
        return 0;
    }
    QString message =
        what + QStringLiteral(" failed: ") + QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    if (!detail.isEmpty() && !message.endsWith(detail))
        message += QStringLiteral(" (") + detail + QLatin1Char(')');
    // Belt and braces: a server echoing the password never puts it on screen.
    if (m_login.password.size() >= 3)
        message.replace(m_login.password, QStringLiteral("****"));
    m_lastError = message;
    return code;
}

int FtpSession::check()
{
    Target target;
    if (const int code = resolveTarget(m_login, target, m_lastError))
        return code;
    prepare(target, target.folderUrl);
    CURL *curl = asCurl(handle());
    // FTP: log in and change to the folder, nothing more. SFTP: list the
    // folder (the list is thrown away), which fails when it is not there.
    if (!target.sftp)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const int code = perform();
    return finish(code, QStringLiteral("Logging in to %1").arg(displayLocation()));
}

int FtpSession::runCommands(const Target &target, const QByteArray &url,
                            const QList<QByteArray> &post, const QString &what)
{
    prepare(target, url);
    CURL *curl = asCurl(handle());
    CommandList commands;
    for (const QByteArray &command : post)
        commands.add(command);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands.list());
    return finish(perform(), what);
}

int FtpSession::upload(const QString &name, const QByteArray &bytes)
{
    if (!isPlainRemoteName(name)) {
        m_lastError = QStringLiteral("\"%1\" is not a plain file name: nothing is sent outside "
                                     "the remote folder.")
                          .arg(name);
        return BadName;
    }
    Target target;
    if (const int code = resolveTarget(m_login, target, m_lastError))
        return code;

    const QString temporary = name + QStringLiteral(".part");
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray temporaryBytes = temporary.toUtf8();
    prepare(target, target.folderUrl + QUrl::toPercentEncoding(temporary));
    CURL *curl = asCurl(handle());
    Upload upload{&bytes, 0};
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));

    // A leftover temporary file goes first ("*": no matter when there is
    // none); after the upload the file is renamed over the page.
    CommandList before;
    CommandList after;
    if (target.sftp) {
        const QByteArray from = quotedPath(target.folderPath + temporaryBytes);
        const QByteArray to = quotedPath(target.folderPath + nameBytes);
        before.add("*rm " + from);
        after.add("rename " + from + ' ' + to);
    } else {
        before.add("*DELE " + temporaryBytes);
        after.add("RNFR " + temporaryBytes);
        after.add("RNTO " + nameBytes);
    }
    curl_easy_setopt(curl, CURLOPT_PREQUOTE, before.list());
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after.list());
    const QString what = QStringLiteral("Sending %1 to %2").arg(name, displayLocation());
    int code = perform();
    if (code == CURLE_QUOTE_ERROR && !target.sftp) {
        // Some servers do not rename over an existing file: the old page
        // goes just before the new one takes its name.
        return runCommands(target, target.folderUrl,
                           {"*DELE " + nameBytes, "RNFR " + temporaryBytes, "RNTO " + nameBytes},
                           what);
    }
    return finish(code, what);
}

void FtpSession::close()
{
    // The connection lives in the multi handle, which says goodbye to the server.
    if (m_multi) {
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
        m_multi = nullptr;
    }
    if (m_curl) {
        curl_easy_cleanup(asCurl(m_curl));
        m_curl = nullptr;
    }
}

} // namespace zpv::publish
