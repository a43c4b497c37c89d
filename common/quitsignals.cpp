/*
 * Turns SIGTERM and SIGINT into the quitRequested signal through a socket pair. The handler writes
 * the signal number to one end, a socket notifier on the other end wakes the event loop, and
 * readPipe drains it there. The pair in g_pipe is shared by every watcher in the process and stays
 * open after one is destroyed, so a later watcher reuses it.
 */
#include "quitsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zpv {

#ifdef Q_OS_UNIX

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onQuitSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code could be reading at that moment.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe work here; a full pipe just drops the repeat.
    [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // Non-blocking ends keep the handler from stalling on a full buffer and let readPipe stop once
    // the pair is empty; close-on-exec keeps them out of started processes.
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readPipe);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    // Handlers go back to the default only when this watcher set them up.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void QuitSignalWatcher::readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    // Several signals pending at once give one emission, carrying the last number read.
    while (::read(g_pipe[1], &byte, 1) == 1)
        last = byte;
    if (last != 0)
        emit quitRequested(last);
}

#else
// Elsewhere the console's break is left to the system; the window's own
// close still asks and saves.
QuitSignalWatcher::QuitSignalWatcher(QObject *parent) : QObject(parent) {}
QuitSignalWatcher::~QuitSignalWatcher() = default;
void QuitSignalWatcher::readPipe() {}
#endif

} // namespace zpv
