/*
 * Tests DiagnosticLog as the programs use it. Installing on a data root opens a dated file in the
 * root's log folder, and every message gets a time stamp. Secrets are masked, only warnings and
 * worse reach the previous handler, and uninstalling stops the writing. cleanup uninstalls after
 * each test, so a failed check cannot leave the log installed for the next one.
 */
#include "diagnosticlog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zpv;

Q_LOGGING_CATEGORY(testCategory, "zpv.test")

class tst_DiagnosticLog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DiagnosticLog::uninstall(); }
    void writesDatedLinesInTheRootsLogFolder();
    void reusesTheLogFolderInItsOwnCase();
    void masksSecrets();
    void onlyWarningsReachStandardError();
    void unwritableRootKeepsTheProgramGoing();

private:
    static QString readAll(const QString &path);
};

// Returns an empty string when the file cannot be opened, so a missing file shows up as a failed
// contains check rather than an error.
QString tst_DiagnosticLog::readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void tst_DiagnosticLog::writesDatedLinesInTheRootsLogFolder()
{
    QTemporaryDir root;
    QVERIFY(DiagnosticLog::install(root.path(), QStringLiteral("monitor")));
    // The expected path is the LOG folder of the root, the program name, then today's date as
    // yyyy-MM-dd.
    const QString expected =
        root.filePath(QStringLiteral("LOG/monitor-%1.log")
                          .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(DiagnosticLog::currentFile(), expected);

    qCInfo(testCategory) << "port opened";
    qCWarning(testCategory) << "save failed";
    const QString text = readAll(expected);
    QVERIFY2(text.contains(QStringLiteral("zpv.test info: port opened")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("zpv.test warning: save failed")), qPrintable(text));
    // Every line starts with the date and the time to the millisecond.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"),
                                   QRegularExpression::MultilineOption);
    // A count of 2 shows that each of the two messages became one line with its own stamp.
    QCOMPARE(text.count(stamp), 2);

    // Once uninstalled, nothing more goes into the file.
    DiagnosticLog::uninstall();
    QVERIFY(DiagnosticLog::currentFile().isEmpty());
    qCInfo(testCategory) << "after";
    QVERIFY(!readAll(expected).contains(QStringLiteral("after")));
}

void tst_DiagnosticLog::reusesTheLogFolderInItsOwnCase()
{
    QTemporaryDir root;
    // A lower-case log folder that already exists must be used as it is, with no second LOG folder
    // made beside it.
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("log")));
    QVERIFY(DiagnosticLog::install(root.path(), QStringLiteral("skyloft")));
    qCInfo(testCategory) << "hello";
    QVERIFY(DiagnosticLog::currentFile().startsWith(root.filePath(QStringLiteral("log/"))));
    QVERIFY(!QDir(root.filePath(QStringLiteral("LOG"))).exists());
    QVERIFY(readAll(DiagnosticLog::currentFile()).contains(QStringLiteral("hello")));
}

namespace {
// A global, because a message handler is a plain function pointer and cannot capture a list.
QStringList passedOn; // what reached the handler installed before the log
void rememberMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn << message;
}
} // namespace

void tst_DiagnosticLog::onlyWarningsReachStandardError()
{
    // Info lines go to the file only; warnings also to the handler before
    // (standard error), so a command's output stays as it was.
    QTemporaryDir root;
    passedOn.clear();
    // The handler installed before is kept so it can be put back at the end, and the handler the
    // log sits on top of is the one that records.
    const QtMessageHandler before = qInstallMessageHandler(rememberMessage);
    QVERIFY(DiagnosticLog::install(root.path(), QStringLiteral("skyloft")));
    qCInfo(testCategory) << "page written";
    qCDebug(testCategory) << "detail";
    qCWarning(testCategory) << "no page";
    qCCritical(testCategory) << "disk full";
    DiagnosticLog::uninstall();
    qInstallMessageHandler(before);
    // Neither info nor debug lines got through, and the two that did arrive in the order they were
    // sent.
    QCOMPARE(passedOn, (QStringList{"no page", "disk full"}));
}

void tst_DiagnosticLog::masksSecrets()
{
    QTemporaryDir root;
    QVERIFY(DiagnosticLog::install(root.path(), QStringLiteral("monitor")));
    // The secret is added after install and must be masked as *** in every later line.
    DiagnosticLog::addSecret(QStringLiteral("s3cret!"));
    qCInfo(testCategory) << "login with s3cret! failed";
    const QString text = readAll(DiagnosticLog::currentFile());
    QVERIFY(!text.contains(QStringLiteral("s3cret!")));
    QVERIFY(text.contains(QStringLiteral("login with *** failed")));
}

void tst_DiagnosticLog::unwritableRootKeepsTheProgramGoing()
{
    QTemporaryDir root;
    // A file where the folder would go: the folder cannot be made.
    QFile blocker(root.filePath(QStringLiteral("LOG")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // install reports failure and leaves no current file, yet logging afterwards must still go on
    // without harm.
    QVERIFY(!DiagnosticLog::install(root.path(), QStringLiteral("monitor")));
    QVERIFY(DiagnosticLog::currentFile().isEmpty());
    qCInfo(testCategory) << "still fine";
}

QTEST_GUILESS_MAIN(tst_DiagnosticLog)
#include "tst_diagnosticlog.moc"
