/*
 * Opens a pseudo-terminal pair whose master end is raw and non-blocking, and wraps it in
 * PseudoTerminal for tests. write() pushes small amounts at once, writeInBackground() feeds larger
 * ones from a thread that publishes its progress in atomics, and readAvailable() drains whatever
 * the other side wrote. close(), also run by the destructor, stops and joins the writer before
 * closing both ends, so the thread has ended before the descriptors go.
 */
#include "pseudoterminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

zpv::RawPtyPair zpv::openRawPty()
{
    RawPtyPair pair;
    char name[256] = {};
    // openpty writes the slave's device name into `name`.
    if (openpty(&pair.master, &pair.slave, name, nullptr, nullptr) != 0) {
        pair.master = pair.slave = -1;
        pair.error = QString::fromLocal8Bit(std::strerror(errno));
        return pair;
    }
    // Bytes written before the reader opens the device would otherwise go
    // through the line discipline.
    termios raw{};
    // Any step that fails leaves ready false, and errno from that step becomes the error text.
    bool ready = tcgetattr(pair.master, &raw) == 0;
    if (ready) {
        cfmakeraw(&raw);
        ready = tcsetattr(pair.master, TCSANOW, &raw) == 0;
    }
    const int flags = ready ? fcntl(pair.master, F_GETFL) : -1;
    ready = flags >= 0 && fcntl(pair.master, F_SETFL, flags | O_NONBLOCK) == 0;
    if (!ready) {
        // A cooked line would change the bytes without a word.
        pair.error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(pair.master);
        ::close(pair.slave);
        pair.master = pair.slave = -1;
        return pair;
    }
    pair.slavePath = QString::fromLocal8Bit(name);
    return pair;
}

PseudoTerminal::PseudoTerminal()
{
    const zpv::RawPtyPair pair = zpv::openRawPty();
    m_master = pair.master;
    m_slave = pair.slave;
    m_slavePath = pair.slavePath;
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{m_master, POLLOUT, 0};
        // Waits at most five seconds for the reader to make room. A timeout or poll error returns
        // false, possibly after part of the bytes went out.
        if (::poll(&p, 1, 5000) <= 0)
            return false;
    }
    return true;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // Once nothing is left, the non-blocking read returns -1 with EAGAIN, which ends the loop.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

void PseudoTerminal::writeInBackground(QByteArray bytes)
{
    // Stops any earlier writer first, so only one thread writes at a time, then resets the flags
    // for the new run.
    joinWriter();
    m_stop = false;
    m_done = false;
    m_written = 0;
    m_writer = std::thread([this, bytes = std::move(bytes)] {
        qint64 done = 0;
        while (done < bytes.size() && !m_stop.load()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (n > 0) {
                done += n;
                // Progress is stored after each write so that backgroundWritten() can follow it
                // from the test's thread.
                m_written = done;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
        m_done = true;
    });
}

void PseudoTerminal::joinWriter()
{
    m_stop = true;
    if (m_writer.joinable())
        m_writer.join();
}

void PseudoTerminal::close()
{
    joinWriter();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Both ends are set to -1 so that a second close(), as from the destructor, closes nothing
    // again.
    m_slave = m_master = -1;
}
