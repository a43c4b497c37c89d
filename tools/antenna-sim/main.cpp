// antenna-sim: plays an antenna unit on a serial line, for trying the
// monitor without antennas and for tests and benchmarks.

#include "currentrelease.h"
#include "racedatabase.h"
#include "releasefiles.h"
#include "rootfolder.h"
#include "simplan.h"
#include "simsink.h"
#include "text8bit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace antennasim;
using Clock = std::chrono::steady_clock;

namespace {

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "antenna-sim: %s\n", qPrintable(message));
    return code;
}

Clock::duration seconds(double s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// The antennas of ANTENNA.TXT in the root; unit 1 antennas 1 to 4 without it.
QList<Antenna> antennasOf(const QString &root)
{
    QList<Antenna> antennas;
    if (const auto table = zpv::LoadAntennaTable(root)) {
        for (const zpv::AntennaEntry &entry : table.value) {
            if (entry.UnitNo > 0 && entry.AntennaNo > 0)
                antennas << Antenna{entry.UnitNo, entry.AntennaNo};
        }
    }
    if (antennas.isEmpty())
        antennas = {{1, 1}, {1, 2}, {1, 3}, {1, 4}};
    return antennas;
}

// The band codes of a basket file: a path, or a name in the release folder.
zpv::ValueResult<QList<QByteArray>> basketCodes(const QString &root, const QString &basket)
{
    QString folder = zpv::releaseFolder(root);
    QString name = basket;
    const QFileInfo asPath(basket);
    if (basket.contains(QLatin1Char('/')) || (asPath.exists() && asPath.isFile())) {
        folder = asPath.absolutePath();
        name = asPath.fileName();
    }
    if (!QFileInfo::exists(zpv::resolvePath(folder, name)))
        return zpv::Result::failure(QStringLiteral("no basket file %1 in %2").arg(name, folder));
    const auto read = zpv::readPigeonFile(folder, name);
    if (!read.status)
        return read.status;
    QList<QByteArray> codes;
    for (int i = 1; i < read.list.size(); ++i) {
        const QString code = read.list[i].ELCode;
        if (!code.trimmed().isEmpty())
            codes << zpv::encode1252(code);
    }
    if (codes.isEmpty())
        return zpv::Result::failure(QStringLiteral("the basket %1 holds no band codes").arg(name));
    return codes;
}

// The basket to play: the one named, else that of the release the monitor
// works on, else the training flight's.
QString raceBasket(const QCommandLineParser &parser, const QCommandLineOption &option,
                   const QString &root)
{
    if (parser.isSet(option))
        return parser.value(option);
    if (const auto current = zpv::rememberedRelease(root); current && current.value) {
        const QString basket = current.value->BasketFile;
        if (QFileInfo::exists(zpv::resolvePath(zpv::releaseFolder(root), basket)))
            return basket;
    }
    return parser.value(option);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("antenna-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays an antenna unit: sends 15-character frames (255, unit, antenna, hour, minute, "
        "second, hundredths, 8 band characters) on a serial line.\n"
        "Without --port it makes a pseudo-terminal and prints its device path on the first "
        "line of standard output; give that path to the monitor (--port) and the frames go "
        "out once the monitor has opened it.\n"
        "Modes: a race from a basket file (default), --frames FILE (hex lines, or race "
        "journal lines), --noise N (line noise around N good frames)."));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Data root (basket and ANTENNA.TXT)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption basketOption(
        QStringLiteral("basket"),
        QStringLiteral("Basket file: a path, or a name in the release folder (default "
                       "the basket of the release the monitor works on, else training.BIN)."),
        QStringLiteral("FILE"), QStringLiteral("training.BIN"));
    const QCommandLineOption arrivalsOption(QStringLiteral("arrivals"),
                                            QStringLiteral("Race: pigeons that arrive (40)."),
                                            QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption spanOption(
        QStringLiteral("span"), QStringLiteral("Race: seconds from first to last arrival (120)."),
        QStringLiteral("SECONDS"), QStringLiteral("120"));
    const QCommandLineOption burstOption(
        QStringLiteral("burst-size"),
        QStringLiteral("Race: at most this many pigeons arrive together (5)."), QStringLiteral("N"),
        QStringLiteral("5"));
    const QCommandLineOption againOption(
        QStringLiteral("second-readings"),
        QStringLiteral("Race: bands read again a second later by another antenna (3)."),
        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption unknownOption(QStringLiteral("unknown"),
                                           QStringLiteral("Race: bands not in the basket (2)."),
                                           QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption startOption(
        QStringLiteral("start"),
        QStringLiteral("The unit's time of the first frame, HH:MM:SS (now)."),
        QStringLiteral("TIME"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Random seed (2026)."), QStringLiteral("N"),
                                        QStringLiteral("2026"));
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Send the hex lines of FILE."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"),
                                            QStringLiteral("--frames: seconds between lines (0)."),
                                            QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption noiseOption(QStringLiteral("noise"),
                                         QStringLiteral("Line noise around N good frames."),
                                         QStringLiteral("N"));
    const QCommandLineOption fastOption(QStringLiteral("fast"),
                                        QStringLiteral("No pauses: everything as one burst."));
    const QCommandLineOption speedOption(
        QStringLiteral("speed"), QStringLiteral("Play the race this many times faster (1)."),
        QStringLiteral("FACTOR"), QStringLiteral("1"));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"),
        QStringLiteral("Pace the characters as a line of RATE baud, 10 bits each (0: as fast "
                       "as possible)."),
        QStringLiteral("RATE"), QStringLiteral("0"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Write to this serial port (a number or a device path) instead of a "
                       "pseudo-terminal."),
        QStringLiteral("PORT"));
    const QCommandLineOption lineOption(QStringLiteral("line"),
                                        QStringLiteral("--port: line settings (9600,N,8,1)."),
                                        QStringLiteral("SETTINGS"), QStringLiteral("9600,N,8,1"));
    const QCommandLineOption linkOption(
        QStringLiteral("link"),
        QStringLiteral("Also make PATH a symbolic link to the pseudo-terminal."),
        QStringLiteral("PATH"));
    const QCommandLineOption waitOption(
        QStringLiteral("wait"),
        QStringLiteral("Seconds to wait for the reader to open the pseudo-terminal (-1: no "
                       "limit, the default; 0: do not wait)."),
        QStringLiteral("SECONDS"), QStringLiteral("-1"));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("Seconds between the reader opening the line and the first frame, "
                       "while the reader sets the line up (0.5)."),
        QStringLiteral("SECONDS"), QStringLiteral("0.5"));
    const QCommandLineOption lineNoiseOption(
        QStringLiteral("line-noise"),
        QStringLiteral("Race: BYTES random bytes of line noise (any value) between the frames, "
                       "in short runs over the span (0)."),
        QStringLiteral("BYTES"), QStringLiteral("0"));
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Write what is sent to FILE as it goes out: per write a line \"# sent "
                       "<ms since the epoch>\" and a line of the bytes in hexadecimal (--frames "
                       "plays it again)."),
        QStringLiteral("FILE"));
    const QCommandLineOption holdOption(
        QStringLiteral("hold"),
        QStringLiteral("Keep the pseudo-terminal open SECONDS after the last frame (-1: until "
                       "the reader closes it). Default 1."),
        QStringLiteral("SECONDS"), QStringLiteral("1"));
    parser.addOptions({rootOption,     basketOption,    arrivalsOption, spanOption,  burstOption,
                       againOption,    unknownOption,   startOption,    seedOption,  framesOption,
                       intervalOption, noiseOption,     fastOption,     speedOption, baudOption,
                       portOption,     lineOption,      linkOption,     waitOption,  delayOption,
                       holdOption,     lineNoiseOption, recordOption});
    parser.process(app);

    const auto number = [&](const QCommandLineOption &option, double *value) {
        bool ok = false;
        *value = parser.value(option).toDouble(&ok);
        return ok;
    };
    double arrivals = 0, span = 0, burstSize = 0, again = 0, unknown = 0, seed = 0;
    double interval = 0, speed = 1, baud = 0, wait = -1, delay = 0, hold = 0, lineNoise = 0;
    if (!number(arrivalsOption, &arrivals) || !number(spanOption, &span) ||
        !number(burstOption, &burstSize) || !number(againOption, &again) ||
        !number(unknownOption, &unknown) || !number(seedOption, &seed) ||
        !number(intervalOption, &interval) || !number(speedOption, &speed) || speed <= 0 ||
        !number(baudOption, &baud) || baud < 0 || !number(waitOption, &wait) ||
        !number(delayOption, &delay) || !number(holdOption, &hold) ||
        !number(lineNoiseOption, &lineNoise) || lineNoise < 0)
        return fail(1, QStringLiteral("a numeric option holds something else (see --help)"));

    const QString root =
        parser.isSet(rootOption) ? parser.value(rootOption) : zpv::defaultRootPath();
    QTime start = QTime::currentTime();
    if (parser.isSet(startOption)) {
        start = QTime::fromString(parser.value(startOption), QStringLiteral("HH:mm:ss"));
        if (!start.isValid())
            return fail(1, QStringLiteral("--start wants HH:MM:SS"));
    }
    const QList<Antenna> antennas = antennasOf(root);

    // What to send.
    Plan plan;
    QString error;
    bool planRaceLater = false;
    const auto planRaceNow = [&](QString *why) {
        const auto codes = basketCodes(root, raceBasket(parser, basketOption, root));
        if (!codes) {
            *why = codes.error;
            return false;
        }
        RaceOptions options;
        options.arrivals = int(arrivals);
        options.span = span;
        options.burstSize = int(burstSize);
        options.secondReadings = int(again);
        options.unknownBands = int(unknown);
        options.start = start;
        options.seed = quint32(seed);
        options.lineNoiseBytes = int(lineNoise);
        plan = planRace(codes.value, antennas, options);
        return true;
    };
    if (parser.isSet(framesOption)) {
        QFile file(parser.value(framesOption));
        if (!file.open(QIODevice::ReadOnly))
            return fail(1, QStringLiteral("cannot read %1").arg(file.fileName()));
        const auto raw = planRawFrames(file.readAll(), interval);
        if (!raw)
            return fail(1, QStringLiteral("%1: %2").arg(file.fileName(), raw.error));
        plan = raw.value;
    } else if (parser.isSet(noiseOption)) {
        QList<QByteArray> codes;
        if (parser.isSet(basketOption)) {
            const auto fromBasket = basketCodes(root, parser.value(basketOption));
            if (!fromBasket)
                return fail(1, fromBasket.error);
            codes = fromBasket.value;
        }
        plan = planNoise(parser.value(noiseOption).toInt(), codes, antennas, start, quint32(seed));
    } else {
        // The race is read again once the reader is there when its basket
        // is not there yet (a monitor started on a new training flight
        // writes it as it starts).
        if (!planRaceNow(&error)) {
            if (parser.isSet(portOption) || wait == 0)
                return fail(1, error);
            planRaceLater = true;
        }
    }

    // What was sent, flushed after each write, so a test can tell what went
    // out while its reader was away.
    std::unique_ptr<QFile> record;
    if (parser.isSet(recordOption)) {
        record = std::make_unique<QFile>(parser.value(recordOption));
        if (!record->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(1, QStringLiteral("cannot write %1: %2")
                               .arg(record->fileName(), record->errorString()));
    }
    const auto recordSent = [&record](const QByteArray &bytes) {
        if (!record)
            return;
        record->write("# sent " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\n" +
                      bytes.toHex() + "\n");
        record->flush();
    };

    // Where to send it.
    std::unique_ptr<Sink> sink;
    PtySink *pty = nullptr;
    if (parser.isSet(portOption)) {
        auto port = std::make_unique<PortSink>();
        if (!port->open(parser.value(portOption), parser.value(lineOption)))
            return fail(2, port->errorString());
        std::printf("%s\n", qPrintable(parser.value(portOption)));
        sink = std::move(port);
    } else {
        auto made = std::make_unique<PtySink>();
        if (!made->isValid())
            return fail(2, QStringLiteral("no pseudo-terminal: %1").arg(made->errorString()));
        if (parser.isSet(linkOption) && !made->makeLink(parser.value(linkOption)))
            return fail(2, made->errorString());
        std::printf("%s\n", qPrintable(made->devicePath()));
        pty = made.get();
        sink = std::move(made);
    }
    std::fflush(stdout);

    if (pty && wait != 0 && !sink->waitForReader(wait))
        return fail(3, QStringLiteral("nobody opened %1").arg(pty->devicePath()));
    if (planRaceLater && !planRaceNow(&error))
        return fail(1, error);
    std::this_thread::sleep_for(seconds(delay));

    const auto began = Clock::now();
    auto byteClock = began;
    const bool fast = parser.isSet(fastOption);
    for (const Step &step : plan.steps) {
        if (!fast)
            std::this_thread::sleep_until(began + seconds(step.at / speed));
        if (baud > 0) {
            // One frame's worth at a time, at the pace of the line.
            byteClock = std::max(byteClock, Clock::now());
            for (qsizetype at = 0; at < step.bytes.size(); at += 15) {
                const QByteArray chunk = step.bytes.mid(at, 15);
                std::this_thread::sleep_until(byteClock);
                if (!sink->write(chunk))
                    return fail(3, sink->errorString());
                recordSent(chunk);
                byteClock += seconds(chunk.size() * 10.0 / baud);
            }
        } else if (!sink->write(step.bytes)) {
            return fail(3, sink->errorString());
        } else {
            recordSent(step.bytes);
        }
    }
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    std::fprintf(stderr,
                 "antenna-sim: sent %lld bytes in %.3f s: %d frames to queue (%d arrivals, %d "
                 "second readings, %d unknown bands), %d cut short, %d impossible times\n",
                 static_cast<long long>(plan.byteCount()), took, plan.framesCounted, plan.arrivals,
                 plan.secondReadings, plan.unknownBands, plan.brokenFrames, plan.impossibleFrames);

    // Keep the line open so the reader takes the last frame before any end.
    sink->waitUntilDrained(30);
    if (pty && hold < 0) {
        while (sink->readerPresent())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else {
        std::this_thread::sleep_for(seconds(hold));
    }
    return 0;
}
