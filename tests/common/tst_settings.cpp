/*
 * Tests readSetting and writeSetting on an INI store kept per section: defaults when the store is
 * missing, values read back from their own section only, writes that reach the file at once, and
 * hand-edited lines with commas. initTestCase points XDG_CONFIG_HOME at a temporary folder before
 * any QSettings is made, and storeFile names the file the tests expect the store to use there.
 * Each test first removes or rewrites that file, so the outcome does not depend on the order the
 * tests run in.
 */
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace zpv;

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsDefaultsWhenMissing_data();
    void readsDefaultsWhenMissing();
    void writtenValueIsReadBackPerSection();
    void handEditedLineWithCommasReadsAsText();

private:
    // Lives as long as the test object, so every test uses the same folder, which is deleted only
    // at the end.
    QTemporaryDir m_config;
    QString storeFile() const;
};

void tst_Settings::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Before the first QSettings, so the store lives in this test's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

QString tst_Settings::storeFile() const
{
    return m_config.filePath(QStringLiteral("ZPV/ZPV.conf"));
}

void tst_Settings::readsDefaultsWhenMissing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");

    // The rows spell out the section and key names as text, and the default values come from the
    // settings:: constants.
    QTest::newRow("monitor port") << "Monitor"
                                  << "Poort" << settings::DefaultMonitorPort;
    QTest::newRow("monitor line") << "Monitor"
                                  << "Settings" << settings::DefaultLine;
    QTest::newRow("clock port") << "Altrez"
                                << "Poort" << settings::DefaultClockPort;
    QTest::newRow("clock line") << "Altrez"
                                << "Settings" << settings::DefaultLine;
}

void tst_Settings::readsDefaultsWhenMissing()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    // Removing the store makes sure the default comes from the missing value; a file that is
    // already absent is no problem.
    QFile::remove(storeFile());
    QCOMPARE(readSetting(section, key, defaultValue), defaultValue);
}

void tst_Settings::writtenValueIsReadBackPerSection()
{
    QFile::remove(storeFile());
    // The write uses the settings:: name constants while the reads below use literal names, so the
    // test also checks that the two agree.
    writeSetting(QString::fromLatin1(settings::MonitorSection),
                 QString::fromLatin1(settings::PortKey), QStringLiteral("/dev/pts/7"));
    writeSetting(QString::fromLatin1(settings::MonitorSection),
                 QString::fromLatin1(settings::LineKey), QStringLiteral("19200,E,7,2"));

    QCOMPARE(readSetting(QStringLiteral("Monitor"), QStringLiteral("Poort"), QStringLiteral("1")),
             QStringLiteral("/dev/pts/7"));
    QCOMPARE(readSetting(QStringLiteral("Monitor"), QStringLiteral("Settings"),
                         QStringLiteral("9600,N,8,1")),
             QStringLiteral("19200,E,7,2"));
    // The clock loader's section is separate.
    QCOMPARE(readSetting(QStringLiteral("Altrez"), QStringLiteral("Poort"), QStringLiteral("0")),
             QStringLiteral("0"));
    // Stored at once, where another program finds it.
    QVERIFY(QFile::exists(storeFile()));
    // A second QSettings on the file itself only sees what is on disk, which shows the value was
    // written out and not just kept in memory.
    QSettings other(storeFile(), QSettings::IniFormat);
    QCOMPARE(other.value(QStringLiteral("Monitor/Poort")).toString(), QStringLiteral("/dev/pts/7"));
}

void tst_Settings::handEditedLineWithCommasReadsAsText()
{
    // The store folder may not exist yet if this test runs before any write, so it is created
    // first.
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings reads an unquoted value containing commas as a string list; readSetting must still
    // return the whole line as written.
    file.write("[Altrez]\nSettings=4800,N,8,1\nPoort=2\n");
    file.close();

    QCOMPARE(readSetting(QStringLiteral("Altrez"), QStringLiteral("Settings"),
                         QStringLiteral("9600,N,8,1")),
             QStringLiteral("4800,N,8,1"));
    QCOMPARE(readSetting(QStringLiteral("Altrez"), QStringLiteral("Poort"), QStringLiteral("0")),
             QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
