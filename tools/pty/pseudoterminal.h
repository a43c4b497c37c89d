#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace zpv {

// A pseudo-terminal pair whose master end is raw (no echo, no CR to LF:
// every byte value passes unchanged) and does not block. On failure both
// ends are -1 and `error` says why.
struct RawPtyPair
{
    int master = -1;
    int slave = -1;
    QString slavePath;
    QString error;
};
RawPtyPair openRawPty();

} // namespace zpv

// A pseudo-terminal pair for serial tests and benchmarks: the code under
// test opens the slave device by path; the test writes to the master.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Writes all of `bytes` now (for small amounts that fit the line buffer).
    bool write(const QByteArray &bytes);
    // Writes `bytes` from a thread, as fast as the reader takes them, so the
    // test's event loop keeps running. Ends early when closed.
    void writeInBackground(QByteArray bytes);
    bool backgroundDone() const { return m_done.load(); }
    qint64 backgroundWritten() const { return m_written.load(); }

    // What the other end wrote to the line so far (without waiting).
    QByteArray readAvailable();

    // Closes both ends as an unplugged adapter would.
    void close();

private:
    void joinWriter();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::thread m_writer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{true};
    std::atomic<qint64> m_written{0};
};
