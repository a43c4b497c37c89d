// "monitor --print": the lists and the race result printed by the program
// itself, with no display, read back from the PDF; the exit codes and
// messages of what can go wrong; a release whose journal holds readings
// beyond its files printed as the monitor shows it; and the release's files
// left untouched.

#include "printjobs.h"
#include "programrun.h"
#include "windowfixture.h"

#include "../reports/pdfwords.h"

#include <QDir>
#include <QProcess>

using namespace zpv;

// Runs the monitor program as a separate process with --print arguments against one demo root of
// 30 pigeons, then checks its exit code, its standard error and, on success, the heading and line
// count of the PDF it wrote. initTestCase builds the shared state once: a made race with four
// arrivals and a copied release whose journal holds readings its files lack. Every commandLine row
// works on that same root, so each run takes a file snapshot of the root and the settings file's
// bytes before the run and compares them afterwards. pagesForReview renders page 1 of each list to
// PNG with pdftoppm.
class tst_PrintCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void pagesForReview();

private:
    using Run = fixture::ProgramRun;
    Run run(const QStringList &arguments) const
    {
        // Relative --pdf names such as out.pdf are expected by commandLine to appear at m_out's
        // path, which rests on the third argument given here.
        return fixture::runMonitorProgram(arguments, m_demo->root, m_out.path());
    }

    std::unique_ptr<fixture::DemoRoot> m_demo;
    QTemporaryDir m_out;
    int m_raceId = 0;
};

void tst_PrintCli::initTestCase()
{
    // The 30 here must match the basket constant in commandLine, which sets the floor for lists
    // that print most of the basket.
    m_demo = std::make_unique<fixture::DemoRoot>(30);
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->error));
    std::unique_ptr<RaceState> state = m_demo->startState();
    QVERIFY2(state, qPrintable(m_demo->error));
    // A race of the basket with four arrivals, made once.
    QVERIFY(state->basket(BasketOption::AllPigeons));
    const PigeonList basket = state->PigeonList();
    // For i = 1..4 this clocks basket[3], [6], [9] and [12], giving the four body lines the
    // clocking and result rows expect.
    for (int i = 1; i <= 4; ++i)
        state->ProcessDetection(fixture::readingAt(basket[i * 3].ELCode, i));
    // The lists are saved before MakeRace, so the race is made from files that already hold the
    // four arrivals.
    QVERIFY(state->saveLists());
    const RaceResult made = state->MakeRace(QStringLiteral("BASKET.AAN"));
    QVERIFY2(made.ok, qPrintable(made.error));
    m_raceId = made.raceId;
    // A copy of that race whose journal holds two more arrivals, a repeat
    // and a stray that its files do not.
    const QString ahead =
        fixture::leaveJournalAhead(*state, "BASKET.LOS", "AHEAD", "23/05/2026",
                                   {basket[1].ELCode.trimmed(), basket[3].ELCode.trimmed(),
                                    basket[2].ELCode.trimmed(), "ZZZZ9999"});
    // basket[3] is already clocked and so is the repeat, basket[1] and basket[2] are the two new
    // arrivals, and ZZZZ9999 is the stray; leaveJournalAhead returns an empty text on success.
    QVERIFY2(ahead.isEmpty(), qPrintable(ahead));
}

void tst_PrintCli::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");    // on standard error
    QTest::addColumn<QString>("heading"); // of page 1 when a PDF is written
    QTest::addColumn<int>("lines");       // body lines of page 1

    // The lower-case release name must still find BASKET.LOS.
    QTest::newRow("clocking, release named in any case")
        << QStringList{"--print", "clocking", "--release", "basket.los", "--pdf", "out.pdf"} << 0
        << ""
        << "BASKET - Clockinglist" << 4;
    // The %1 is replaced by the demo root in commandLine; a negative line count means at least
    // 30/2 - 4 = 11 printed lines.
    QTest::newRow("missing, release by its path in another case")
        << QStringList{"--print", "missing", "--release", QStringLiteral("%1/lossing/basket.LOS"),
                       "--pdf",   "out.pdf"}
        << 0 << ""
        << "BASKET - Missing Pigeons list" << -4;
    // The four saved arrivals plus the journal's two new ones give 4 + 2 = 6 lines, and the repeat
    // is not counted.
    QTest::newRow("clocking, journal ahead of the files")
        << QStringList{"--print", "clocking", "--release", "AHEAD.LOS", "--pdf", "out.pdf"} << 0
        << "2 arrival(s) and 1 stray band(s) that the files do not hold yet"
        << "BASKET - Clockinglist" << 6;
    // Uses the --option=value form; 0 lines means at least 30/2 = 15 lines.
    QTest::newRow("basketing") << QStringList{"--print=basketing", "--release=BASKET.LOS", "--pdf",
                                              "out.pdf"}
                               << 0 << ""
                               << "BASKET - Basketting list" << 0;
    // With no --race, the result is taken from the newest race, which is the one made in
    // initTestCase.
    QTest::newRow("result of the newest race")
        << QStringList{"--print", "result", "--pdf", "out.pdf"} << 0 << ""
        << "Race result" << 4;
    QTest::newRow("result of race 1")
        << QStringList{"--print", "result", "--race", "1", "--pdf", "out.pdf"} << 0 << ""
        << "Race result" << 4;
    // Exit code 1 marks a failure while running; the rows from "unknown list" on use 2, for
    // arguments that do not fit together.
    QTest::newRow("unknown race") << QStringList{"--print", "result", "--race",
                                                 "99",      "--pdf",  "out.pdf"}
                                  << 1 << "There is no race 99."
                                  << "" << 0;
    QTest::newRow("no such release")
        << QStringList{"--print", "clocking", "--release", "NOPE.LOS", "--pdf", "out.pdf"} << 1
        << "There is no release file NOPE.LOS"
        << "" << 0;
    QTest::newRow("release outside the release folder")
        << QStringList{"--print", "clocking", "--release", "/etc/hostname", "--pdf", "out.pdf"} << 1
        << "is not in the release folder"
        << "" << 0;
    // The PDF's folder does not exist, so the write fails and commandLine also checks that no
    // out.pdf is left behind.
    QTest::newRow("PDF folder missing")
        << QStringList{"--print",    "clocking", "--release",
                       "BASKET.LOS", "--pdf",    "no-folder/out.pdf"}
        << 1 << "could not be written"
        << "" << 0;
    QTest::newRow("unknown list") << QStringList{"--print", "everything"} << 2
                                  << "--print takes clocking, missing, basketing or result"
                                  << "" << 0;
    QTest::newRow("list without release") << QStringList{"--print", "clocking", "--pdf", "out.pdf"}
                                          << 2 << "--print clocking needs --release RELEASE.LOS"
                                          << "" << 0;
    QTest::newRow("race with a release list")
        << QStringList{"--print", "missing", "--release", "BASKET.LOS", "--race", "1"} << 2
        << "--race goes with --print result"
        << "" << 0;
    QTest::newRow("pdf without print") << QStringList{"--pdf", "out.pdf"} << 2 << "go with --print"
                                       << "" << 0;
    // The row is added only without a default printer; with one, the run would print to paper.
    if (!defaultPrinterAvailable())
        QTest::newRow("no printer and no PDF")
            << QStringList{"--print", "clocking", "--release", "BASKET.LOS"} << 1
            << "No printer is installed; give --pdf FILE"
            << "" << 0;
}

void tst_PrintCli::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, heading);
    QFETCH(int, lines);
    // Only the path row holds %1 and it becomes the demo root.
    for (QString &a : arguments)
        a = a.arg(m_demo->root);
    const QString pdfPath = m_out.filePath(QStringLiteral("out.pdf"));
    // Removing the previous row's PDF keeps a failing row from passing the "no PDF" check on a
    // leftover file.
    QFile::remove(pdfPath);
    const auto before = fixture::fileSnapshot(m_demo->root);
    // The settings file lives under XDG_CONFIG_HOME, outside the root, so it is compared
    // separately.
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPV/ZPV.conf";
    const QByteArray settingsBefore = m_demo->bytes(settings);

    const Run r = run(arguments);
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString::number(r.exitCode) + ": " + r.err));
    // A release whose files hold everything gives no warning.
    QVERIFY2(said.isEmpty() ? !r.err.contains("monitor:") : r.err.contains(said),
             qPrintable(r.err));
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(pdfPath));
    } else {
        QVERIFY2(r.out.contains(QStringLiteral("was printed to ") + pdfPath), qPrintable(r.out));
        const pdf::Document doc = pdf::read(pdfPath);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        // The heading is read from the line at position 2 of page 1.
        QVERIFY2(doc.lineText(1, 2).startsWith(heading) || doc.lineText(1, 2).contains(heading),
                 qPrintable(doc.lineText(1, 2)));
        const int basket = 30; // every demo pigeon of the demo is active with a band
        int printed = 0;
        // Lines at column 19 on every page are counted, but only those with a top below 267, which
        // leaves out the result's footer lines at 270 and 273.5.
        for (int page = 1; page <= doc.pages; ++page)
            for (double top : doc.lineTops(page, 19))
                printed += top < 267 ? 1 : 0; // not the result's footer
        // A positive count must match exactly; otherwise it is a lower bound, e.g. missing gives
        // 15 + (-4) = 11.
        if (lines > 0)
            QCOMPARE(printed, lines);
        else
            QVERIFY2(printed >= basket / 2 + lines, qPrintable(QString::number(printed)));
    }
    // Nothing under the root changed: release files, journal, database, settings.
    QVERIFY(fixture::fileSnapshot(m_demo->root) == before);
    QCOMPARE(m_demo->bytes(settings), settingsBefore);
}

// Page 1 of each list as PNG in $ZPV_SCREENSHOT_DIR, to be looked at.
void tst_PrintCli::pagesForReview()
{
    // The folder is shared with the other screenshot tests and is made if absent.
    QString folder = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::current().filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList lists{"clocking", "missing", "basketing", "result"};
    for (const QString &list : lists) {
        const QString pdfPath = m_out.filePath(list + QStringLiteral(".pdf"));
        // The PDF path is absolute here, so it does not depend on where the program resolves
        // relative names.
        QStringList arguments{"--print", list, "--pdf", pdfPath};
        // The result list takes no release; the three release lists require one.
        if (list != QLatin1String("result"))
            arguments << "--release"
                      << "BASKET.LOS";
        const Run r = run(arguments);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QProcess png;
        // With -singlefile and page 1 only, pdftoppm writes list-<name>.png with no page-number
        // suffix, at 100 dots per inch.
        png.start(QStringLiteral("pdftoppm"),
                  {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdfPath,
                   QDir(folder).filePath(QStringLiteral("list-") + list)});
        // The conversion is allowed up to a minute before the test fails.
        QVERIFY(png.waitForFinished(60000));
        QCOMPARE(png.exitCode(), 0);
    }
}

QTEST_MAIN(tst_PrintCli)
#include "tst_printcli.moc"
