#include "simplan.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace antennasim {

qint64 Plan::byteCount() const
{
    qint64 total = 0;
    for (const Step &step : steps)
        total += step.bytes.size();
    return total;
}

void countFrames(Plan &plan)
{
    // The receiver's rule: 255 starts a frame anywhere; 15 characters from
    // a 255 make a frame; a 255 before that cuts the frame begun.
    plan.framesCounted = plan.brokenFrames = plan.impossibleFrames = 0;
    QByteArray frame;
    const auto taken = [&plan](const QByteArray &f) {
        const auto at = [&f](int i) { return int(quint8(f[i])); };
        if (at(3) > 23 || at(4) > 59 || at(5) > 59 || at(6) > 99)
            ++plan.impossibleFrames;
        else
            ++plan.framesCounted;
    };
    for (const Step &step : plan.steps) {
        for (const char c : step.bytes) {
            if (quint8(c) == 0xFF) {
                if (!frame.isEmpty())
                    ++plan.brokenFrames;
                frame = QByteArray(1, c);
            } else if (!frame.isEmpty()) {
                frame.append(c);
                if (frame.size() == 15) {
                    taken(frame);
                    frame.clear();
                }
            }
        }
    }
}

QByteArray makeFrame(int unitNo, int antennaNo, const QTime &time, const QByteArray &code)
{
    QByteArray frame;
    frame.reserve(15);
    frame.append(char(0xFF));
    frame.append(char(unitNo));
    frame.append(char(antennaNo));
    frame.append(char(time.hour()));
    frame.append(char(time.minute()));
    frame.append(char(time.second()));
    frame.append(char(time.msec() / 10));
    frame.append(code.leftJustified(8, ' ', true));
    return frame;
}

namespace {

QTime at(const QTime &start, double seconds)
{
    return start.addMSecs(int(seconds * 1000));
}

const Antenna &pick(const QList<Antenna> &antennas, QRandomGenerator &random)
{
    return antennas.at(int(random.bounded(quint32(antennas.size()))));
}

void sortSteps(Plan &plan)
{
    std::stable_sort(plan.steps.begin(), plan.steps.end(),
                     [](const Step &a, const Step &b) { return a.at < b.at; });
}

QByteArray unknownCode(QRandomGenerator &random, const QSet<QByteArray> &known)
{
    for (;;) {
        const QByteArray code =
            "U" + QByteArray::number(random.bounded(10000000u)).rightJustified(7, '0');
        if (!known.contains(code))
            return code;
    }
}

} // namespace

Plan planRace(const QList<QByteArray> &codes, const QList<Antenna> &antennas,
              const RaceOptions &options)
{
    Plan plan;
    QRandomGenerator random(options.seed);
    QList<QByteArray> chosen = codes;
    std::shuffle(chosen.begin(), chosen.end(), random);
    chosen = chosen.mid(0, std::max(0, options.arrivals));
    const QSet<QByteArray> known(codes.cbegin(), codes.cend());

    // Groups of pigeons that come in together, at sorted random moments.
    QList<int> groupSizes;
    for (int left = int(chosen.size()); left > 0;) {
        const int size =
            std::min(left, 1 + int(random.bounded(quint32(std::max(1, options.burstSize)))));
        groupSizes << size;
        left -= size;
    }
    QList<double> moments;
    for (int g = 0; g < groupSizes.size(); ++g)
        moments << (g == 0 ? 0.0 : random.bounded(std::max(0.001, options.span)));
    std::sort(moments.begin(), moments.end());
    // A group starts after the last pigeon of the one before has passed:
    // the unit sends its readings in the order of its clock.
    for (int g = 1; g < groupSizes.size(); ++g)
        moments[g] = std::max(moments[g], moments[g - 1] + 0.03 * groupSizes[g - 1]);

    struct Read
    {
        QByteArray code;
        double at;
        Antenna antenna;
    };
    QList<Read> reads;
    int next = 0;
    for (int g = 0; g < groupSizes.size(); ++g) {
        QByteArray bytes;
        for (int k = 0; k < groupSizes[g]; ++k) {
            // Pigeons of one group pass a few hundredths apart.
            const double when = moments[g] + 0.03 * k;
            const Antenna &antenna = pick(antennas, random);
            bytes +=
                makeFrame(antenna.unitNo, antenna.antennaNo, at(options.start, when), chosen[next]);
            reads << Read{chosen[next], when, antenna};
            ++next;
        }
        plan.steps << Step{moments[g], bytes};
    }
    plan.arrivals = int(chosen.size());

    // Second readings: the same band a second later at another antenna.
    const int again = std::min(options.secondReadings, int(reads.size()));
    for (int i = 0; i < again; ++i) {
        const Read &first = reads[int(random.bounded(quint32(reads.size())))];
        Antenna other = pick(antennas, random);
        for (int tries = 0;
             tries < 8 && antennas.size() > 1 && other.unitNo == first.antenna.unitNo &&
             other.antennaNo == first.antenna.antennaNo;
             ++tries)
            other = pick(antennas, random);
        const double when = first.at + 1.0;
        plan.steps << Step{
            when, makeFrame(other.unitNo, other.antennaNo, at(options.start, when), first.code)};
    }
    plan.secondReadings = again;

    for (int i = 0; i < options.unknownBands; ++i) {
        const double when = random.bounded(std::max(0.001, options.span));
        const Antenna &antenna = pick(antennas, random);
        plan.steps << Step{when, makeFrame(antenna.unitNo, antenna.antennaNo,
                                           at(options.start, when), unknownCode(random, known))};
    }
    plan.unknownBands = std::max(0, options.unknownBands);
    plan.framesCounted = plan.arrivals + plan.secondReadings + plan.unknownBands;

    // Noise in runs of 1 to 64 bytes, each its own step, so the frames stay
    // whole. A run may hold a 255 and look like the start of a frame (the
    // next frame's 255 cuts it short) or, rarely, like a whole frame.
    if (options.lineNoiseBytes > 0) {
        for (int left = options.lineNoiseBytes; left > 0;) {
            const int size = std::min(left, 1 + int(random.bounded(64u)));
            QByteArray noise(size, Qt::Uninitialized);
            for (char &c : noise)
                c = char(random.bounded(256u));
            plan.steps << Step{random.bounded(std::max(0.001, options.span)), noise};
            left -= size;
        }
        sortSteps(plan);
        countFrames(plan);
        return plan;
    }
    sortSteps(plan);
    return plan;
}

zpv::ValueResult<Plan> planRawFrames(const QByteArray &text, double interval)
{
    static const QRegularExpression journalPrefix(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\s+"));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    Plan plan;
    int lineNo = 0;
    for (const QByteArray &rawLine : text.split('\n')) {
        ++lineNo;
        QString line = QString::fromLatin1(rawLine);
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line.remove(journalPrefix);
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        if (line.isEmpty())
            continue;
        if (!hex.match(line).hasMatch())
            return zpv::Result::failure(
                QStringLiteral("line %1: not pairs of hexadecimal digits").arg(lineNo));
        plan.steps << Step{interval * plan.steps.size(), QByteArray::fromHex(line.toLatin1())};
    }
    // Whatever the lines hold, the summary says what a receiver makes of it.
    countFrames(plan);
    return plan;
}

Plan planNoise(int frames, const QList<QByteArray> &codes, const QList<Antenna> &antennas,
               const QTime &start, quint32 seed)
{
    Plan plan;
    QRandomGenerator random(seed);
    QByteArray bytes;
    for (int i = 0; i < frames; ++i) {
        // A few stray characters (never 255, and too few to look like a frame).
        const int stray = int(random.bounded(6u));
        for (int k = 0; k < stray; ++k)
            bytes.append(char(random.bounded(255u)));

        const Antenna &antenna = pick(antennas, random);
        const QTime time = at(start, i * 0.37);
        if (i % 4 == 3) {
            // A frame that a new start character cuts short.
            const QByteArray cut = makeFrame(antenna.unitNo, antenna.antennaNo, time, "CUTSHORT");
            bytes += cut.left(1 + int(random.bounded(13u)));
            ++plan.brokenFrames;
        }
        const QByteArray code = codes.isEmpty()
                                    ? "N" + QByteArray::number(i + 1).rightJustified(7, '0')
                                    : codes.at(i % codes.size());
        bytes += makeFrame(antenna.unitNo, antenna.antennaNo, time, code);
        ++plan.framesCounted;
        if (i % 7 == 6) {
            QByteArray impossible = makeFrame(antenna.unitNo, antenna.antennaNo, time, "BADHOUR!");
            impossible[3] = char(24 + random.bounded(200u));
            bytes += impossible;
            ++plan.impossibleFrames;
        }
    }
    plan.steps << Step{0, bytes};
    return plan;
}

} // namespace antennasim
