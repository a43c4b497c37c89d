/*
 * Opens a pseudo-terminal pair and lets a test act as the device on the master side while the
 * program under test opens the slave path. The master is set to raw mode and non-blocking. write
 * blocks by polling until all bytes are sent, readAvailable drains whatever is waiting, and
 * writeInBackground streams on a thread whose progress shows in m_written. close stops and joins
 * that thread before closing both descriptors.
 */
#include "pseudoterminal.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    // If openpty fails, both descriptors are set to -1 and the slave path stays empty.
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    termios raw{};
    tcgetattr(m_master, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_master, TCSANOW, &raw);
    // Non-blocking reads make readAvailable return once the buffer is drained instead of waiting
    // for more data.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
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
        // Waits up to 5000 ms for the master to accept more data; a timeout or poll error returns
        // false with part of the data already sent.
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
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

void PseudoTerminal::writeInBackground(QByteArray bytes)
{
    // Any earlier writer thread is stopped and joined first, so the flags and the thread object
    // can be reused safely.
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
    // The writer checks m_stop only between chunks, so join returns after at most one write and a
    // 20 ms poll.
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
    m_slave = m_master = -1;
}
