// The data layer's events reach the diagnostic log: a save that failed
// (naming the file and why), a recovery from the race journal, an erased
// race.

#include "diagnosticlog.h"
#include "racefixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using fixture::detection;
using fixture::Made;
using fixture::Race;

class tst_DataLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { zpv::DiagnosticLog::uninstall(); }
    void failedSaveIsLogged();
    void recoveryFromTheJournalIsLogged();
    void erasedRaceIsLogged();

private:
    QString logText() const;
    std::unique_ptr<QTemporaryDir> m_logRoot;
};

// Each test gets its own log folder and a freshly installed log, and cleanup uninstalls it, so the
// text read back holds only that test's events.
void tst_DataLog::init()
{
    // Kept in a member so the folder lives until the next init replaces it, after cleanup has
    // uninstalled the log that writes there.
    m_logRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(zpv::DiagnosticLog::install(m_logRoot->path(), QStringLiteral("monitor")));
}

// Reads the whole current log file; an empty string when it cannot be opened, so the QVERIFY2
// messages below then print nothing rather than fail here.
QString tst_DataLog::logText() const
{
    QFile f(zpv::DiagnosticLog::currentFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void tst_DataLog::failedSaveIsLogged()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    // The basket makes BASKET the current release, so saveLists writes files named after BASKET
    // into the release folder.
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // A folder in the way of the stray file: its save fails.
    QVERIFY(QDir(race.folder()).mkdir("BASKET.VRE"));
    // XXXX0001 is not a band of the club, so this reading goes to the stray list and gives
    // saveLists a stray file to write.
    race.state->ProcessDetection(detection("XXXX0001", 1, 1, 9, 0, 0));
    const zpv::Result saved = race.state->saveLists();
    QVERIFY(!saved.ok);

    const QString text = logText();
    const qsizetype at = text.indexOf(QStringLiteral("zpv.data warning: Saving the lists of"));
    QVERIFY2(at >= 0, qPrintable(text));
    // Cuts out only the warning's own line; when no newline follows, indexOf gives -1, the length
    // turns negative and mid keeps the rest of the text.
    const QString line = text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at);
    // Which file, and why.
    QVERIFY2(line.contains(QStringLiteral("BASKET.VRE")), qPrintable(line));
    // The error that saveLists returns must appear word for word in the logged line.
    QVERIFY2(line.contains(saved.error), qPrintable(line));
}

void tst_DataLog::recoveryFromTheJournalIsLogged()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // Journaled and processed, never saved: the files do not hold them.
    fixture::journalAndProcess(*race.state, detection("CCCC0001", 1, 1, 9, 0, 1));
    fixture::journalAndProcess(*race.state, detection("ZZZZ0009", 1, 1, 9, 0, 2));
    // Stopping without saveLists leaves the two readings only in the journal.
    race.stop();

    QVERIFY2(race.start().isEmpty(), "restart");
    // Taking up the basket's release file again is what replays the journal into the lists.
    QVERIFY(race.state->takeUpReleaseFile("BASKET.LOS").ok);
    // Two elements: the blank element 0 plus the one recovered arrival.
    QCOMPARE(race.state->ArrivalList().size(), 2);
    const QString text = logText();
    QVERIFY2(text.contains(QStringLiteral("zpv.data info: Recovered BASKET.BIN from the race "
                                          "journal")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 frame(s) replayed, 1 arrival(s) and 1 stray band(s)")),
             qPrintable(text));
}

void tst_DataLog::erasedRaceIsLogged()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.state->basket(zpv::BasketOption::AllPigeons, 0, Made).ok);
    // Erased after a basket, so there are lists of BASKET for the log line to name.
    QVERIFY(race.state->eraseRace().ok);
    const QString text = logText();
    QVERIFY2(text.contains(QStringLiteral("zpv.data info: Erase race: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("the lists of BASKET")), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_DataLog)
#include "tst_datalog.moc"
