// The monitor's "Load Pigeons in BA [F5]" starts the clock loader built
// beside it, on the monitor's data root, once the operator said Yes.

#include "frmkieslossing.h"
#include "frmmenu.h"
#include "windowfixture.h"

#include <cmdmm.h>

#include <QDir>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <csignal>

using namespace zpv;
using fixture::ModalScript;

namespace {

// Processes of the clock loader started on `root`: their ids.
QList<qint64> clockLoadersOn(const QString &root)
{
    QList<qint64> found;
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("perchup");
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.value(0) == QFile::encodeName(program) &&
            arguments.contains(QFile::encodeName(root)))
            found << pid;
    }
    return found;
}

bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": a zombie has ended.
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

class tst_MonitorStartsPerchup : public QObject
{
    Q_OBJECT

private slots:
    void loadPigeons_data();
    void loadPigeons();
};

void tst_MonitorStartsPerchup::loadPigeons_data()
{
    QTest::addColumn<char>("answer");
    QTest::newRow("Yes starts it") << 'y';
    QTest::newRow("No does not") << 'n';
}

void tst_MonitorStartsPerchup::loadPigeons()
{
    QFETCH(char, answer);
    if (!QFile::exists(QCoreApplication::applicationDirPath() + "/perchup"))
        QSKIP("perchup is not built beside the monitor");
    fixture::DemoRoot demo(20);
    QVERIFY2(demo.ok(), qPrintable(demo.error));
    auto state = demo.startState();
    QVERIFY2(state, qPrintable(demo.error));
    DialogState dialog;
    frmMenu menu(*state, dialog);
    menu.resize(1366, 768);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    ModalScript script;
    script
        .expect("frmKiesLossing",
                [](QDialog *d) {
                    auto *chooser = static_cast<frmKiesLossing *>(d);
                    fixture::child<QListWidget>(*chooser, "lstLossing")->setCurrentRow(0);
                    emit fixture::button(*chooser, "cmdOk")->Click();
                })
        .expect("frmJaNee", [answer](QDialog *d) { fixture::typeChar(d, answer); });
    QTest::keyClick(fixture::grid(menu, "grdDuiven"), Qt::Key_F5);
    QVERIFY(script.done());
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.unexpectedTexts().join('\n')));

    QList<qint64> started;
    if (answer == 'n') {
        QTest::qWait(500);
        QVERIFY(clockLoadersOn(demo.root).isEmpty());
        return;
    }
    // A failed check below must not leave the program running.
    const auto endThem = qScopeGuard([&] {
        for (const qint64 pid : started)
            ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY(
        QTest::qWaitFor([&] { return !(started = clockLoadersOn(demo.root)).isEmpty(); }, 10000));
    QCOMPARE(started.size(), 1);
    // Its window is up and waits for the operator: still running a moment later.
    QTest::qWait(500);
    QVERIFY(isAlive(started.first()));
    // SIGTERM ends it as Exit would.
    ::kill(pid_t(started.first()), SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return !isAlive(started.first()); }, 10000));
    started.clear(); // ended: its id may serve another process now
}

QTEST_MAIN(tst_MonitorStartsPerchup)
#include "tst_monitorstartsperchup.moc"
