#include "simsink.h"

#include "pseudoterminal.h"
#include "seriallinesettings.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace antennasim {

PtySink::PtySink()
{
    const zpv::RawPtyPair pair = zpv::openRawPty();
    m_master = pair.master;
    m_path = pair.slavePath;
    m_error = pair.error;
    // With no slave open here, the master reports a hang-up until the
    // reader opens the device: that is how we know it listens.
    if (pair.slave >= 0)
        ::close(pair.slave);
}

PtySink::~PtySink()
{
    if (m_master >= 0)
        ::close(m_master);
    if (!m_link.isEmpty())
        QFile::remove(m_link);
}

namespace {

// The link to remove when a signal ends the program.
char linkToRemove[4096] = {};

void removeLinkAndExit(int signal)
{
    if (linkToRemove[0] != '\0')
        ::unlink(linkToRemove);
    ::_exit(128 + signal);
}

} // namespace

bool PtySink::makeLink(const QString &linkPath)
{
    QFile::remove(linkPath);
    if (!QFile::link(m_path, linkPath)) {
        m_error = QStringLiteral("cannot make the link %1").arg(linkPath);
        return false;
    }
    m_link = linkPath;
    // Ended by a signal (a script's kill), the link must not stay behind.
    const QByteArray path = QFile::encodeName(linkPath);
    if (path.size() < qsizetype(sizeof linkToRemove)) {
        std::memcpy(linkToRemove, path.constData(), size_t(path.size()) + 1);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, removeLinkAndExit);
    }
    return true;
}

bool PtySink::readerPresent() const
{
    pollfd p{m_master, POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return !(p.revents & POLLHUP);
}

bool PtySink::waitForReader(double timeoutSeconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(timeoutSeconds * 1000));
    while (!readerPresent()) {
        if (timeoutSeconds >= 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void PtySink::waitUntilDrained(double timeoutSeconds)
{
    // Closing the master discards what the reader has not read yet. The
    // bytes waiting are counted on a slave descriptor of our own.
    const int slave = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(timeoutSeconds * 1000));
    // Bytes just written reach the count a moment later: it must read 0
    // several times in a row.
    int quietChecks = 0;
    while (quietChecks < 5 && std::chrono::steady_clock::now() < deadline && readerPresent()) {
        int waiting = 0;
        if (::ioctl(slave, FIONREAD, &waiting) != 0)
            break;
        quietChecks = waiting > 0 ? 0 : quietChecks + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(slave);
}

bool PtySink::write(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // The reader's buffer is full: wait for room, as long as it listens.
        pollfd p{m_master, POLLOUT, 0};
        ::poll(&p, 1, 100);
        if (p.revents & POLLHUP) {
            if (!waitForReader(10)) {
                m_error = QStringLiteral("the reader closed %1").arg(m_path);
                return false;
            }
        }
    }
    return true;
}

bool PortSink::open(const QString &portSetting, const QString &lineSetting)
{
    const zpv::ValueResult<QString> name = zpv::serialPortName(portSetting);
    if (!name) {
        m_error = name.error;
        return false;
    }
    const zpv::ValueResult<zpv::SerialLineSettings> line =
        zpv::parseSerialLineSettings(lineSetting);
    if (!line) {
        m_error = line.error;
        return false;
    }
    m_port.setPortName(name.value);
    zpv::applySerialLineSettings(m_port, line.value);
    if (!m_port.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot open %1: %2").arg(name.value, m_port.errorString());
        return false;
    }
    return true;
}

bool PortSink::write(const QByteArray &bytes)
{
    if (m_port.write(bytes) != bytes.size()) {
        m_error = m_port.errorString();
        return false;
    }
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(5000)) {
            m_error = m_port.errorString();
            return false;
        }
    }
    return true;
}

} // namespace antennasim
