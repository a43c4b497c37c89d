// clock-sim: plays the electronic race clock on a pseudo-terminal, for
// trying the clock loader without a clock and for its tests and benchmark.

#include "pseudoterminal.h"
#include "raceclock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <thread>
#include <unistd.h>

using namespace clocksim;
using Clock = std::chrono::steady_clock;

namespace {

// Prints the message on standard error after the tool's name and returns `code`, so a caller can
// return it as the exit status in one statement.
int fail(int code, const QString &message)
{
    std::fprintf(stderr, "clock-sim: %s\n", qPrintable(message));
    return code;
}

// Flushes after each line so that a process reading standard output through a pipe sees each
// event, and the device path first, as soon as it is printed.
void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Keeps writing until the non-blocking master has taken all `size` bytes. On EAGAIN, EINTR or a
// zero-byte write it waits up to 100 ms for room and tries again. It gives up only on any other
// error.
bool writeAll(int fd, const char *bytes, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size_t(size - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("clock-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the electronic race clock that perchup loads. It makes a pseudo-terminal, prints "
        "its device path on the first line of standard output and answers the upload: \"J\" and "
        "CR to ESC ENQ, to the count and to every pigeon's frame, checking each frame's check "
        "bytes. What happens is printed line by line (open, hello, count, bad check pair, "
        "refused frame, done, closed).\n"
        "STEP is 1 (ESC ENQ), 2 (the count), 3 (the first pigeon) or 3:N (pigeon N)."));
    parser.addHelpOption();
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Write the band codes received to FILE, one a line (the last upload)."),
        QStringLiteral("FILE"));
    const QCommandLineOption rawOption(QStringLiteral("raw"),
                                       QStringLiteral("Write every byte received to FILE."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption refuseOption(
        QStringLiteral("refuse"), QStringLiteral("Answer \"N\" at STEP."), QStringLiteral("STEP"));
    const QCommandLineOption oneCharOption(
        QStringLiteral("one-char"),
        QStringLiteral("Answer with one character only at STEP (the loader then waits)."),
        QStringLiteral("STEP"));
    const QCommandLineOption badCheckOption(
        QStringLiteral("refuse-bad-check"),
        QStringLiteral("Answer \"N\" to a frame whose check bytes are wrong (default: report it "
                       "and answer \"J\")."));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"),
        QStringLiteral("Pace the line as RATE baud, 10 bits a character, both ways (0: as fast "
                       "as possible)."),
        QStringLiteral("RATE"), QStringLiteral("0"));
    const QCommandLineOption onceOption(QStringLiteral("once"),
                                        QStringLiteral("End when the loader closes the line."));
    parser.addOptions({recordOption, rawOption, refuseOption, oneCharOption, badCheckOption,
                       baudOption, onceOption});
    parser.process(app);

    ClockOptions options;
    // Both step options are handled the same way: each pair links an option to the ClockOptions
    // field it fills. A value that parseStep rejects ends the program with exit status 1.
    for (const auto &[option, step] : {std::pair{&refuseOption, &options.refuse},
                                       std::pair{&oneCharOption, &options.oneCharacter}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<Step> parsed = parseStep(parser.value(*option));
        if (!parsed)
            return fail(1,
                        QStringLiteral("--%1 wants 1, 2, 3 or 3:N").arg(option->names().first()));
        *step = *parsed;
    }
    options.refuseBadCheck = parser.isSet(badCheckOption);
    bool ok = false;
    const double baud = parser.value(baudOption).toDouble(&ok);
    if (!ok || baud < 0)
        return fail(1, QStringLiteral("--baud wants a rate (0 or more)"));
    // At ten bits a character, 9600 baud gives 10 / 9600 s, about 1.04 ms per character. A rate of
    // 0 leaves charTime at zero, and every pacing step below is skipped.
    const auto charTime = baud > 0 ? std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(10.0 / baud))
                                   : Clock::duration::zero();

    QFile record(parser.value(recordOption));
    QFile raw(parser.value(rawOption));
    // The raw file is opened once and keeps every byte over all uploads, while the record file is
    // truncated again in onUploadStarted.
    if (parser.isSet(rawOption) && !raw.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(1, QStringLiteral("cannot write %1").arg(raw.fileName()));

    RaceClock clock(options);
    // Runs when ESC ENQ arrives, so truncating here leaves only the latest upload's band codes in
    // the record file.
    clock.onUploadStarted = [&] {
        // The record holds the last upload.
        if (parser.isSet(recordOption)) {
            record.close();
            if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail(1, QStringLiteral("cannot write %1").arg(record.fileName()));
        }
    };
    clock.onCode = [&](const QByteArray &code) {
        if (record.isOpen())
            record.write(code + '\n');
    };

#ifdef Q_OS_LINUX
    // Paced characters are a millisecond apart: the default 50 us slack of
    // every sleep would slow the line down by several per cent.
    if (baud > 0)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif

    const auto flushFiles = [&] {
        for (QFile *file : {&raw, &record}) {
            if (file->isOpen())
                file->flush();
        }
    };

    // The master is raw and non-blocking, so the poll loop below decides when to read, and each
    // byte reaches the clock unchanged.
    const zpv::RawPtyPair pty = zpv::openRawPty();
    if (pty.master < 0)
        return fail(2, QStringLiteral("no pseudo-terminal: %1").arg(pty.error));
    // With no slave open here, the master reports a hang-up while nobody has
    // the line open: that is how the opening and closing are seen.
    ::close(pty.slave);
    // The device path is the first line of standard output; whoever starts the simulator reads it
    // to know which device to open.
    print(pty.slavePath);

    bool readerOpen = false;
    auto rxClock = Clock::now();
    auto txClock = rxClock;
    char buffer[4096];
    for (;;) {
        // Waits at most 200 ms. POLLHUP comes back even though it was not asked for, and it drives
        // the open and closed events.
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 200) < 0 && errno != EINTR)
            return fail(2, QStringLiteral("poll failed"));
        // A poll without a hang-up means someone has the slave open, and "open" is printed once
        // for that.
        if (!(p.revents & POLLHUP) && !readerOpen) {
            readerOpen = true;
            print(QStringLiteral("open"));
        }
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
            if (n > 0) {
                const auto arrived = Clock::now();
                QByteArray reply;
                for (ssize_t i = 0; i < n; ++i) {
                    // The character is on the clock once the line has carried it;
                    // only an answer has to wait for that.
                    if (baud > 0)
                        rxClock = std::max(rxClock, arrived) + charTime;
                    if (raw.isOpen())
                        raw.write(buffer + i, 1);
                    const QByteArray answer = clock.take(buffer[i]);
                    if (answer.isEmpty())
                        continue;
                    // Only an answer waits for the paced time, so the loader never hears back
                    // before its own bytes could have crossed the line at RATE.
                    if (baud > 0)
                        std::this_thread::sleep_until(rxClock);
                    // What was received is on disk before the loader hears back.
                    flushFiles();
                    // Events are printed before the answer is written, so standard output shows
                    // the clock's view of a step before the loader can go on.
                    for (const QString &event : clock.takeEvents())
                        print(event);
                    for (const char c : answer) {
                        if (baud > 0) {
                            // Each answer character goes charTime after the previous one sent, or
                            // after now when the line has been idle.
                            txClock = std::max(txClock, Clock::now()) + charTime;
                            std::this_thread::sleep_until(txClock);
                        }
                        writeAll(pty.master, &c, 1);
                    }
                }
                flushFiles();
                // After a read the loop polls again at once without looking at POLLHUP, so pending
                // input is taken before a close is handled.
                continue;
            }
        }
        if (p.revents & POLLHUP) {
            if (readerOpen) {
                readerOpen = false;
                // A hang-up mid-upload drops any half-received count or frame, and the next opener
                // must start again with ESC ENQ.
                clock.reset();
                flushFiles();
                for (const QString &event : clock.takeEvents())
                    print(event);
                print(QStringLiteral("closed"));
                if (parser.isSet(onceOption))
                    return 0;
            }
            // While nobody has the line open, poll returns at once with POLLHUP, so this pause
            // keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}
