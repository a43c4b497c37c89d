// The four pages as a visitor sees them: made by the skyloft program from
// the demo club (with a training flight clocked), opened in headless
// Chromium and saved as pictures in $ZPV_SCREENSHOT_DIR for review.
// Skipped, with a message, where Chromium is not installed.

#include "demo.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zpv;

// Builds each page with the skyloft program from a demo club and saves a browser screenshot of it.
// It then checks that the picture has a blue heading and enough dark text pixels.
class tst_PageScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();

private:
    // Path of the first browser found; empty means every row is skipped.
    QString m_browser;
    // Folder that receives the PNG files; created if missing.
    QString m_shots;
    QTemporaryDir m_dir;
    // Root folder of the demo club inside m_dir.
    QString m_root;
};

void tst_PageScreenshots::initTestCase()
{
    // Tries the three names in order and keeps the first that is found on PATH.
    for (const char *name : {"chromium", "chromium-browser", "google-chrome"}) {
        m_browser = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!m_browser.isEmpty())
            break;
    }
    if (m_browser.isEmpty())
        QSKIP("Chromium is not installed (scripts/setup.sh tries to): no pictures of the pages.");
    m_shots = qEnvironmentVariable("ZPV_SCREENSHOT_DIR");
    if (m_shots.isEmpty())
        m_shots = QDir::current().filePath("screenshots");
    QVERIFY(QDir().mkpath(m_shots));

    // The demo club, and its training flight with 45 pigeons home.
    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath("root");
    zpvdb::DemoOptions options;
    // 300 pigeons. The basket check only needs more than 100, since the arrivals below take every
    // second pigeon up to index 90.
    options.pigeons = 300;
    const zpv::ValueResult<QString> made = zpvdb::makeDemo(m_root, options);
    QVERIFY2(made.ok, qPrintable(made.error));
    const QString folder = releaseFolder(m_root);
    const PigeonList basket = readPigeonFile(folder, "training.BIN").list;
    QVERIFY(basket.size() > 100);
    // Index 0 is an empty entry; the arrivals start at index 1.
    PigeonList arrivals{PigeonEntry{}};
    for (int i = 1; i <= 45; ++i) {
        PigeonEntry entry = basket.at(i * 2);
        // Arrival i comes 37·i seconds after 9:14:00. For i = 1 that is 33277 s, which is
        // 09:14:37. For i = 45 it is 34905 s, which is 09:41:45.
        const int seconds = 9 * 3600 + 14 * 60 + i * 37;
        entry.Arrived = true;
        entry.Hour = qint16(seconds / 3600);
        entry.Minute = qint16(seconds / 60 % 60);
        entry.Second = qint16(seconds % 60);
        // i·7 mod 100 gives varied hundredths: i = 15 gives 05. The antenna cycles through 1 to 8.
        entry.Hundredths = qint16(i * 7 % 100);
        entry.UnitNo = 1;
        entry.AntennaNo = qint16(i % 8 + 1);
        arrivals.append(entry);
    }
    // Writes training.AAN, which both the clocking and the training rows read.
    QVERIFY(SaveArrivalList(folder, "training.AAN", arrivals));
}

void tst_PageScreenshots::pages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    // The competitors page reads only the database, so it gets no --in.
    QTest::newRow("competitors") << "competitors" << QString();
    QTest::newRow("basketing") << "basketing"
                               << "training.LOS";
    QTest::newRow("clocking") << "clocking"
                              << "training.AAN";
    QTest::newRow("training") << "training"
                              << "training.AAN";
}

void tst_PageScreenshots::pages()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);

    // Each page is written in the temporary directory under its kind's name.
    const QString page = m_dir.filePath(kind + ".htm");
    QStringList arguments{"--root", m_root, "--page", kind, "--out", page};
    if (!input.isEmpty())
        arguments << "--in" << resolvePath(releaseFolder(m_root), input);
    QProcess skyloft;
    // The program is taken from ZPV_BIN_DIR. The test waits up to 60 s for it, and a nonzero exit
    // shows its stderr.
    skyloft.start(qEnvironmentVariable("ZPV_BIN_DIR") + "/skyloft", arguments);
    QVERIFY(skyloft.waitForFinished(60000));
    QVERIFY2(skyloft.exitCode() == 0, skyloft.readAllStandardError().constData());

    const QString picture = QDir(m_shots).filePath("skyloft-" + kind + ".png");
    // Removes an older picture so that the existence check below cannot pass on a stale file.
    QFile::remove(picture);
    // A fresh browser profile for each row, removed when this function returns.
    QTemporaryDir profile;
    QProcess browser;
    browser.start(m_browser, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                              "--no-first-run", "--disable-background-networking",
                              "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                              "--user-data-dir=" + profile.path(), "--window-size=1000,1300",
                              "--screenshot=" + picture, QUrl::fromLocalFile(page).toString()});
    QVERIFY(browser.waitForFinished(120000));
    // On failure, only the last 2000 bytes of the browser's stderr are shown.
    QVERIFY2(QFile::exists(picture), browser.readAllStandardError().right(2000).constData());

    // The page was drawn: its blue heading is there, and text below it.
    const QImage image(picture);
    QCOMPARE(image.size(), QSize(1000, 1300));
    bool blue = false;
    int dark = 0;
    // Samples every second pixel in both directions, so the dark count covers about a quarter of
    // the picture.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Strong blue with little red or green anywhere counts as the heading.
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                blue = true;
            if (c.lightness() < 80)
                ++dark;
        }
    }
    QVERIFY(blue);
    // More than 2000 sampled pixels of lightness below 80 count as text having been drawn.
    QVERIFY2(dark > 2000, qPrintable(QString::number(dark)));
}

QTEST_GUILESS_MAIN(tst_PageScreenshots)
#include "tst_pagescreenshots.moc"
