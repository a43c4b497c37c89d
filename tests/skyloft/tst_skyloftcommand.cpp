// The skyloft program run as a script runs it: each page, the exit codes,
// no page left behind when nothing or nothing good was written, the
// database beside the program, and bad command lines.

#include "listpages.h"
#include "schema.h"
#include "skyloftfixture.h"

#include <QDate>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zpv;
using namespace fixture;

namespace {

// Outcome of one child run. exitCode keeps -1 when the process did not finish within the wait
// (QProcess::waitForFinished also returns false if it never started), and it is set to -2 on a
// crash, so neither can match the 0, 1 or 2 that the rows expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the skyloft built in $ZPV_BIN_DIR, unless a program path is given. It waits up to 60000
// ms; on a timeout it returns at once with exit code -1 and no output read.
Run runSkyloft(const QStringList &arguments, const QString &program = {})
{
    Run run;
    QProcess process;
    process.start(program.isEmpty() ? qEnvironmentVariable("ZPV_BIN_DIR") + "/skyloft" : program,
                  arguments);
    if (!process.waitForFinished(60000))
        return run;
    // A crash maps to -2 rather than to QProcess's exit code, so a crashed run can never pass as
    // exit code 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A database with one fancier named `naam` and one pigeon of hers.
bool makeDatabase(const QString &root, const QString &naam, bool withPigeon = true)
{
    // initRoot creates the root's database and hands it to the callback to fill. The callback's
    // Result decides made.ok, so a failed insert fails the calling QVERIFY.
    const zpv::ValueResult<QString> made = zpvdb::initRoot(root, false, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare("INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (1, ?, "
                      "'An', 'BE')");
        query.addBindValue(naam);
        bool ok = query.exec();
        // The pigeon row is only added when the fancier row went in and withPigeon is set. Leaving
        // it out gives the "no pigeons" database.
        if (ok && withPigeon)
            ok = query.exec("INSERT INTO Duiven (IDDuif, IDEigenaar, Ringcompleet) VALUES "
                            "(1, 1, 'BE 2024-1234567')");
        // lastError belongs to whichever exec ran last on this query, which is the one that
        // failed.
        return ok ? zpv::Result::success() : zpv::Result::failure(query.lastError().text());
    });
    return made.ok;
}

// Builds the same page in-process through the library, so the command's output can be compared
// byte for byte. The caller checks that the result is non-empty, because the result's ok flag is
// not looked at here.
QByteArray expectedPage(pages::PageKind kind, const QString &input, const QString &database)
{
    pages::PageRequest request;
    request.kind = kind;
    request.input = input;
    request.databasePath = database;
    return pages::buildPage(request).value.bytes;
}

} // namespace

class tst_SkyloftCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void databaseBesideTheProgram();
    void pageRunIsLogged();
    void help();

private:
    // Every database, release file and page of this test lives here, and QTemporaryDir removes it
    // all when the test object goes.
    QTemporaryDir m_dir;
    QString m_root;      // its ZPV.MDB has one fancier "Root"
    QString m_emptyRoot; // a database without pigeons
    QString m_folder;    // release files
};

// Two roots are made: one with a pigeon, for pages that succeed, and one with a fancier but no
// pigeons, for the exit-code-1 competitors row. The release folder gets RACE with two pigeons and
// EMPTY with none.
void tst_SkyloftCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath("root");
    m_emptyRoot = m_dir.filePath("empty");
    QVERIFY(makeDatabase(m_root, "Root"));
    QVERIFY(makeDatabase(m_emptyRoot, "Nobody", false));
    m_folder = m_dir.filePath("LOSSING");
    const PigeonList entries = list({pigeon("Zeger Noël", "BE 1", "A1", 9, 5, 3, 4),
                                     pigeon("de Vos", "NL 2", "A2", 9, 6, 0, 0)});
    QVERIFY(writeRace(m_folder, "RACE", "Noyon", "09/05/2026", entries, entries));
    QVERIFY(writeRace(m_folder, "EMPTY", "Noyon", "09/05/2026", list({}), list({})));
}

// Exit codes: 0 means a page was written, 1 means there was nothing to write ("holds no pigeons"),
// and 2 means bad input, a bad output path or a bad command line. message only has to appear
// somewhere in standard error, and an empty message matches anything.
void tst_SkyloftCommand::pages_data()
{
    QTest::addColumn<QStringList>("arguments"); // OUT stands for the page file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on standard error

    // The competitors rows point straight at the database file that initRoot made under m_root;
    // pages() builds the expected page from this same file.
    const QString db = m_root + "/ZPV.MDB";
    const QString race = m_folder + "/RACE";
    QTest::newRow("competitors") << QStringList{"--page", "competitors", "--out",
                                                "OUT",    "--database",  db}
                                 << 0 << "";
    QTest::newRow("competitors from the root")
        << QStringList{"--root", m_root, "--page", "competitors", "--out", "OUT"} << 0 << "";
    QTest::newRow("basketing") << QStringList{"--page",      "basketing", "--in",
                                              race + ".LOS", "--out",     "OUT"}
                               << 0 << "";
    QTest::newRow("clocking") << QStringList{"--page",      "clocking", "--in",
                                             race + ".AAN", "--out",    "OUT"}
                              << 0 << "";
    // The page name is given in upper case and the file name in lower case, while the files were
    // written as RACE, so both the page name and the input file are matched without regard to
    // case.
    QTest::newRow("training, any case")
        << QStringList{"--page", "TRAINING", "--in", m_folder + "/race.aan", "--out", "OUT"} << 0
        << "";
    QTest::newRow("no competitors")
        << QStringList{"--root", m_emptyRoot, "--page", "competitors", "--out", "OUT"} << 1
        << "holds no pigeons";
    QTest::newRow("no arrivals") << QStringList{"--page", "clocking",
                                                "--in",   m_folder + "/EMPTY.AAN",
                                                "--out",  "OUT"}
                                 << 1 << "holds no pigeons";
    // The basketing page is given EMPTY.LOS, yet the expected error names EMPTY.BIN.
    QTest::newRow("no basket") << QStringList{"--page", "basketing",
                                              "--in",   m_folder + "/EMPTY.LOS",
                                              "--out",  "OUT"}
                               << 1 << "EMPTY.BIN holds no pigeons";
    // The expected message spells the extension as ".aan", not as the ".AAN" given on the command
    // line.
    QTest::newRow("missing input")
        << QStringList{"--page", "clocking", "--in", m_folder + "/NONE.AAN", "--out", "OUT"} << 2
        << "NONE.aan was not found";
    QTest::newRow("missing database")
        << QStringList{"--page", "competitors", "--out", "OUT", "--database", m_root + "/x.mdb"}
        << 2 << "not found";
    // The output's folder does not exist, so saving fails with exit code 2. The "old page" check
    // then looks at the untouched per-row file instead.
    QTest::newRow("page folder missing")
        << QStringList{"--page",      "clocking", "--in",
                       race + ".AAN", "--out",    m_dir.filePath("nowhere/page.htm")}
        << 2 << "Cannot save";
    QTest::newRow("unknown page") << QStringList{"--page", "results", "--out", "OUT"} << 2
                                  << "Unknown page";
    QTest::newRow("no --in") << QStringList{"--page", "basketing", "--out", "OUT"} << 2
                             << "needs --in";
    QTest::newRow("no --out") << QStringList{"--page", "clocking", "--in", race + ".AAN"} << 2
                              << "needs --out";
    QTest::newRow("--in without --page")
        << QStringList{"--in", race + ".AAN"} << 2 << "go with --page";
    // --database is only accepted for the competitors page; a release page given one is rejected.
    QTest::newRow("--database for a release page")
        << QStringList{"--page", "clocking", "--in",       race + ".AAN",
                       "--out",  "OUT",      "--database", db}
        << 2 << "not --database";
}

// Runs one row and checks the exit code, the message, and the page file: on success it must equal
// expectedPage, and on failure it must still hold its old content.
void tst_SkyloftCommand::pages()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // An older page at the output stays as it was unless a page is written.
    const QString out = m_dir.filePath(QString("page-%1.htm").arg(QTest::currentDataTag()));
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old page");
    old.close();
    // The anchored pattern replaces only an argument that is exactly "OUT". Paths that merely
    // contain "OUT" are left alone.
    const QStringList withOut = arguments.replaceInStrings(QRegularExpression("^OUT$"), out);

    const Run run = runSkyloft(withOut);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    const qsizetype in = withOut.indexOf("--in");
    const qsizetype page = withOut.indexOf("--page");
    // Every exit-0 row passes --page, so page+1 is a valid index there. --in is absent only for
    // competitors, which gives an empty input.
    if (exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const auto kind = pages::pageKindFromName(withOut.at(page + 1));
        QVERIFY(kind);
        const QByteArray expected =
            expectedPage(*kind, in >= 0 ? withOut.at(in + 1) : QString(), m_root + "/ZPV.MDB");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readAll(out), expected);
    } else {
        // A failed run must not truncate or replace an existing page, so the page is only replaced
        // once it was made.
        QCOMPARE(readAll(out), QByteArray("old page"));
    }
    // Nothing else appears beside it (no temporary file stays).
    QCOMPARE(QDir(m_dir.path()).entryList({"page-*"}, QDir::Files | QDir::Hidden).size(),
             QDir(m_dir.path()).entryList({"page-*.htm"}, QDir::Files).size());
}

// Runs one success and one failure, both against the same out path, and reads each root's
// LOG/skyloft-<yyyy-MM-dd>.log file for the current day.
void tst_SkyloftCommand::pageRunIsLogged()
{
    // The day's diagnostic log of the root says what was written and what
    // failed.
    const QString out = m_dir.filePath("logged.htm");
    // The second run fails with exit code 1, so it must add no "Page written" line to the empty
    // root's log.
    QCOMPARE(runSkyloft({"--root", m_root, "--page", "competitors", "--out", out}).exitCode, 0);
    QCOMPARE(runSkyloft({"--root", m_emptyRoot, "--page", "competitors", "--out", out}).exitCode,
             1);
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    const QByteArray log = readAll(m_root + "/LOG/skyloft-" + day + ".log");
    QVERIFY2(log.contains("zpv.skyloft info: Page written to " + out.toUtf8()), log.constData());
    const QByteArray empty = readAll(m_emptyRoot + "/LOG/skyloft-" + day + ".log");
    QVERIFY2(empty.contains("holds no pigeons") && !empty.contains("Page written"),
             empty.constData());
}

// A database found beside the program is used before the one in --root. Once it is removed, the
// root's database is used again.
void tst_SkyloftCommand::databaseBesideTheProgram()
{
    // A copy of the program in a folder holding "Zpv.Mdb": that database
    // wins over the root's.
    const QString folder = m_dir.filePath("installed");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(qEnvironmentVariable("ZPV_BIN_DIR") + "/skyloft", folder + "/skyloft"));
    // The execute bit is added for the owner so the copied program can be started from its new
    // folder.
    QVERIFY(QFile::setPermissions(folder + "/skyloft",
                                  QFile::permissions(folder + "/skyloft") | QFileDevice::ExeOwner));
    const QString beside = m_dir.filePath("beside");
    QVERIFY(makeDatabase(beside, "Beside"));
    // The copy is named with mixed case, "Zpv.Mdb", while initRoot wrote "ZPV.MDB".
    QVERIFY(QFile::copy(beside + "/ZPV.MDB", folder + "/Zpv.Mdb"));

    const QString out = m_dir.filePath("beside.htm");
    Run run =
        runSkyloft({"--root", m_root, "--page", "competitors", "--out", out}, folder + "/skyloft");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The page shows the fancier as "Beside&nbspAn", which proves that the database beside the
    // program was read.
    QVERIFY(readAll(out).contains("Beside&nbspAn"));

    // With the file beside the program gone, the same copy falls back to the --root database,
    // whose fancier is "Root".
    QVERIFY(QFile::remove(folder + "/Zpv.Mdb"));
    run =
        runSkyloft({"--root", m_root, "--page", "competitors", "--out", out}, folder + "/skyloft");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(readAll(out).contains("Root&nbspAn"));
}

// --help exits with 0 and writes its usage to standard output. Each listed text must appear there.
void tst_SkyloftCommand::help()
{
    const Run run = runSkyloft({"--help"});
    QCOMPARE(run.exitCode, 0);
    for (const char *text : {"skyloft --page competitors --out FILE", "--root", "--in", "--out",
                             "--database", "Exit codes"})
        QVERIFY2(run.out.contains(text), text);
}

// No widgets are used, since every page is made by a child process, so no GUI application is
// needed.
QTEST_GUILESS_MAIN(tst_SkyloftCommand)
#include "tst_skyloftcommand.moc"
