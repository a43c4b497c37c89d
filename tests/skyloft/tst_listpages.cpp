// The four list pages byte for byte, and the text rules under them:
// ValueOrDefault, columns cut and padded, HTML escaping, the extension rule
// and the sort by fancier.

#include "dbfixture.h"
#include "listpages.h"
#include "pagetext.h"
#include "rootfolder.h"
#include "skyloftfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace zpv;
using namespace zpv::pages;
using namespace fixture;

// Registers PageKind with the meta-type system so that QTest::addColumn<PageKind> and QFETCH can
// carry it through the data rows.
Q_DECLARE_METATYPE(zpv::pages::PageKind)

namespace {

// Passed as request.made. MadeText is the same date in day/month/year form, as the frame around
// each page shows it.
const QDate Made(2026, 5, 9);
const QByteArray MadeText = "09/05/2026";

// The basket of the race fixture, in file order.
PigeonList basket()
{
    // The basket is not in name order. The basketing page sorts it by fancier, and upper case
    // comes before lower, so "de Vos Piet" ends up last after both Zeger rows.
    return list({
        pigeon("de Vos Piet", "NL 2022-1000002", "D0000002"),
        pigeon("Zeger Noël", "BE 2023-1000001", "Z0000001"),
        pigeon("Zeger Noël", "BE 2023-0000009", "Z0000009"),
        pigeon("Aerts Jan", "BE 2020-1234567890123456789012", "A0000004"),
        pigeon("Vandenabeele-Vanderstraeten Jean-Pierre", "BE 2021-7777777", "V0000005"),
    });
}

// Its arrivals: a fancier clocking twice, markup in a name and a ring, and
// arrival 7 at 9:05:03,04.
PigeonList arrivals()
{
    // Rows are in clocking order, which becomes the place number. "de Vos Piet" clocks a second
    // pigeon (NL 2022-1000003) that is not in the basket. The hundredths 99, 50, 7 and 4 check the
    // two-digit ",hh" part of the time.
    return list({
        pigeon("Zeger Noël", "BE 2023-1000001", "Z0000001", 8, 59, 59, 99),
        pigeon("de Vos Piet", "NL 2022-1000002", "D0000002", 9, 0, 10, 50),
        pigeon("Zeger Noël", "BE 2023-0000009", "Z0000009", 9, 1, 0, 0),
        pigeon("Aerts Jan", "BE 2020-1234567890123456789012", "A0000004", 9, 2, 30, 7),
        pigeon("Smit & <Zn>", "NL <1>", "S0000006", 9, 3, 0, 0),
        pigeon("de Vos Piet", "NL 2022-1000003", "D0000003", 9, 4, 0, 0),
        pigeon("Vandenabeele-Vanderstraeten Jean-Pierre", "BE 2021-7777777", "V0000005", 9, 5, 3,
               4),
    });
}

// Name column 30 wide, one separating blank, ring column 20 wide. "Vandenabeele-Vanderstraeten
// Jean-Pierre" is cut to its first 30 characters, ending "Je". The 30-character Aerts ring keeps
// only "BE 2020-123456789012", which is 20 characters. "Zeger Noël" is 10 characters plus 20
// blanks.
QByteArray basketingBody()
{
    return nb("Basketting-list : Noyon 09/05/2026</p>") +
           nb("Aerts Jan" + blanks(21) + " BE 2020-123456789012<BR>") +
           nb("Vandenabeele-Vanderstraeten Je BE 2021-7777777     <BR>") +
           nb(cp("Zeger Noël") + blanks(20) + " BE 2023-1000001     <BR>") +
           nb(cp("Zeger Noël") + blanks(20) + " BE 2023-0000009     <BR>") +
           nb("de Vos Piet" + blanks(19) + " NL 2022-1000002     <BR>");
}

// Each row is the place right-aligned in 4 columns, two blanks, the time as hh:mm:ss,hh and a
// blank, then the ring in 20 columns and the name in 30, in arrival order. The widths count
// visible characters, so "NL <1>" (6 visible) gets 14 blanks after its escaped form and "Smit &
// <Zn>" (11 visible) gets 19.
QByteArray clockingBody()
{
    return nb("Clocking-list : Noyon 09/05/2026</p>") +
           nb("   1  08:59:59,99 BE 2023-1000001     " + cp("Zeger Noël") + blanks(20) + "<BR>") +
           nb("   2  09:00:10,50 NL 2022-1000002     de Vos Piet" + blanks(19) + "<BR>") +
           nb("   3  09:01:00,00 BE 2023-0000009     " + cp("Zeger Noël") + blanks(20) + "<BR>") +
           nb("   4  09:02:30,07 BE 2020-123456789012Aerts Jan" + blanks(21) + "<BR>") +
           nb("   5  09:03:00,00 NL &lt;1&gt;" + blanks(14) + "Smit &amp; &lt;Zn&gt;" + blanks(19) +
              "<BR>") +
           nb("   6  09:04:00,00 NL 2022-1000003     de Vos Piet" + blanks(19) + "<BR>") +
           nb("   7  09:05:03,04 BE 2021-7777777     Vandenabeele-Vanderstraeten Je<BR>");
}

// The groups follow fancier name order, and inside a group the arrivals keep clocking order (Zeger
// at 08:59:59 before 09:01:00, de Vos at 09:00:10 before 09:04:00). Each row starts with five
// blanks where the clocking page has the place and its gap.
QByteArray trainingBody()
{
    // Group lines keep their blanks and end in CR LF; the rows do not.
    return nb("Clocking-list : Noyon 09/05/2026</p>") + "Aerts Jan" + blanks(21) + "<BR>\r\n" +
           nb("     09:02:30,07 BE 2020-123456789012<BR>") + "Smit &amp; &lt;Zn&gt;" + blanks(19) +
           "<BR>\r\n" + nb("     09:03:00,00 NL &lt;1&gt;" + blanks(14) + "<BR>") +
           "Vandenabeele-Vanderstraeten Je<BR>\r\n" +
           nb("     09:05:03,04 BE 2021-7777777     <BR>") + cp("Zeger Noël") + blanks(20) +
           "<BR>\r\n" + nb("     08:59:59,99 BE 2023-1000001     <BR>") +
           nb("     09:01:00,00 BE 2023-0000009     <BR>") + "de Vos Piet" + blanks(19) +
           "<BR>\r\n" + nb("     09:00:10,50 NL 2022-1000002     <BR>") +
           nb("     09:04:00,00 NL 2022-1000003     <BR>");
}

} // namespace

// The race written once in initTestCase is shared by the release-page tests. The other tests write
// their own races into separate folders or subfolder names under the same temporary directory.
class tst_ListPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void releasePages_data();
    void releasePages();
    void competitors();
    void emptyInputsWriteNothing_data();
    void emptyInputsWriteNothing();
    void missingReleaseFileGivesEmptyHeading();
    void headingIsEscaped();
    void unreadableInputsFail();
    void placesOfFiveDigitsAreWrittenWhole();
    void liveCopyCarriesRefreshTag();

    void valueOrDefault_data();
    void valueOrDefault();
    void columns_data();
    void columns();
    void replaceExtension_data();
    void replaceExtension();
    void sortKeepsFileOrderOfEqualNames();

    void writePageLeavesNothingOnFailure();

private:
    // Removed with its contents when the test object is destroyed, which takes every race and page
    // written here with it.
    QTemporaryDir m_dir;
    // The release folder of the shared race; it also receives the EMPTY race.
    QString m_folder;
};

void tst_ListPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath("LOSSING");
    // Writes RACE.LOS and RACE.AAN in upper case, with the point and date that the headings
    // repeat.
    QVERIFY(writeRace(m_folder, "RACE", "Noyon", "09/05/2026", basket(), arrivals()));
}

void tst_ListPages::releasePages_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("body");
    // The companions are found whatever the case of the chosen name.
    QTest::newRow("basketing") << PageKind::Basketing << "race.los" << basketingBody();
    QTest::newRow("clocking") << PageKind::Clocking << "RACE.AAN" << clockingBody();
    QTest::newRow("training") << PageKind::Training << "Race.aan" << trainingBody();
}

void tst_ListPages::releasePages()
{
    QFETCH(PageKind, kind);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, body);
    PageRequest request;
    request.kind = kind;
    request.input = m_folder + "/" + chosen;
    request.made = Made;
    // The result carries ok, error, warnings and the page in value. A successful build here must
    // also raise no warnings.
    const ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY2(page.ok, qPrintable(page.error));
    QVERIFY(page.warnings.isEmpty());
    // The whole file is compared, frame included, so a change to head or tail spacing fails here
    // as well.
    QCOMPARE(page.value.bytes, fixture::page(MadeText, body));
}

void tst_ListPages::competitors()
{
    // A fresh database for this test alone, so the rows inserted below are the only competitors.
    DatabaseRoot root;
    QString error;
    QVERIFY2(root.init(&error), qPrintable(error));
    QSqlQuery query(root.db());
    QVERIFY(
        query.prepare("INSERT INTO Klanten (IDklant, Naam, Voornaam, Land) VALUES (?, ?, ?, ?)"));
    // A QVariant typed QString but holding no value, which binds as SQL NULL.
    const QVariant null{QMetaType(QMetaType::QString)};
    // The cases here are a NULL first name, a first name of blanks only, markup and a quote in a
    // name, a letter outside windows-1252, a NULL country, and fancier 7 with no pigeons, who must
    // not appear.
    const QList<QVariantList> fanciers{
        {1, "Zeger", QString::fromUtf8("Noël"), "BE"},
        {2, "de Vos", null, "NL"},
        {3, "Dekker", "  ", "NL"},
        {4, "Vandenabeele-Vanderstraeten", "Jean-Pierre", "BE"},
        {5, "Smit & <Zn>", "\"Jan\"", "FR"},
        {6, QString::fromUtf8("Wiśniewski"), "Piotr", null},
        {7, "Nobody", "Without Pigeons", "BE"},
    };
    for (const QVariantList &row : fanciers) {
        for (const QVariant &value : row)
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QVERIFY(query.prepare("INSERT INTO Duiven (IDDuif, IDEigenaar, IDHok, IDStatus, Ringcompleet)"
                          " VALUES (?, ?, 1, 1, ?)"));
    // Fancier 1 has two pigeons, and they are listed by ring, so 1000000 comes before 1000001.
    // Pigeon 7 has a NULL ring and shows an empty ring column.
    const QList<QVariantList> pigeons{
        {1, 1, "BE 2023-1000001"},
        {2, 1, "BE 2023-1000000"},
        {3, 2, "NL 2022-1000002"},
        {4, 3, "NL 2021-1000003"},
        {5, 4, "BE 2020-1234567890123456789012"},
        {6, 5, "FR 2024-0000006"},
        {7, 6, null},
    };
    for (const QVariantList &row : pigeons) {
        for (const QVariant &value : row)
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // Ends the query's active result before the page reads the same database.
    query.finish();

    // By Land (none first), then name, first name and ring.
    const QByteArray sep = nb("  ");
    // The columns are 30, 15 and 25 wide and each row ends in lower-case "<br>". Dekker's blank
    // first name leaves just "Dekker". Inside NL, "de Vos" precedes "Dekker", so this list is not
    // ordered by plain character code the way the release pages are. "Wiśniewski Piotr" is 16
    // visible characters, so 14 blanks follow.
    const QByteArray body =
        nb("Wi&#347;niewski Piotr" + blanks(14)) + sep + nb(blanks(15)) + sep + nb(blanks(25)) +
        "<br>" + nb("Vandenabeele-Vanderstraeten Je") + sep + nb("BE" + blanks(13)) + sep +
        nb("BE 2020-12345678901234567") + "<br>" + nb(cp("Zeger Noël") + blanks(20)) + sep +
        nb("BE" + blanks(13)) + sep + nb("BE 2023-1000000" + blanks(10)) + "<br>" +
        nb(cp("Zeger Noël") + blanks(20)) + sep + nb("BE" + blanks(13)) + sep +
        nb("BE 2023-1000001" + blanks(10)) + "<br>" +
        nb("Smit &amp; &lt;Zn&gt; &quot;Jan&quot;" + blanks(13)) + sep + nb("FR" + blanks(13)) +
        sep + nb("FR 2024-0000006" + blanks(10)) + "<br>" + nb("de Vos" + blanks(24)) + sep +
        nb("NL" + blanks(13)) + sep + nb("NL 2022-1000002" + blanks(10)) + "<br>" +
        nb("Dekker" + blanks(24)) + sep + nb("NL" + blanks(13)) + sep +
        nb("NL 2021-1000003" + blanks(10)) + "<br>";

    PageRequest request;
    request.kind = PageKind::Competitors;
    request.databasePath = resolvePath(root.path(), "ZPV.MDB");
    request.made = Made;
    const ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.value.bytes, fixture::page(MadeText, body));
}

void tst_ListPages::emptyInputsWriteNothing_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QString>("chosen");
    // Each release row reads a race whose basket and arrivals are both empty. The competitors row
    // reads a database with no pigeons and no input file.
    QTest::newRow("basketing") << PageKind::Basketing << "EMPTY.LOS";
    QTest::newRow("clocking") << PageKind::Clocking << "EMPTY.AAN";
    QTest::newRow("training") << PageKind::Training << "EMPTY.AAN";
    QTest::newRow("competitors") << PageKind::Competitors << QString();
}

void tst_ListPages::emptyInputsWriteNothing()
{
    QFETCH(PageKind, kind);
    QFETCH(QString, chosen);
    DatabaseRoot root; // a database without pigeons
    QString error;
    QVERIFY2(root.init(&error), qPrintable(error));
    // Rewritten on every row; EMPTY never clashes with the RACE files of the shared folder.
    QVERIFY(writeRace(m_folder, "EMPTY", "Noyon", "09/05/2026", list({}), list({})));

    PageRequest request;
    request.kind = kind;
    request.input = m_folder + "/" + chosen;
    request.databasePath = resolvePath(root.path(), "ZPV.MDB");
    const ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY2(page.ok, qPrintable(page.error));
    // An empty input is a success with no bytes, together with a message in nothingToWrite, not an
    // error.
    QVERIFY(page.value.bytes.isEmpty());
    QVERIFY(!page.value.nothingToWrite.isEmpty());
}

void tst_ListPages::missingReleaseFileGivesEmptyHeading()
{
    // A folder of its own, so that removing the .LOS does not touch the shared race.
    const QString folder = m_dir.filePath("norelease");
    QVERIFY(writeRace(folder, "LOST", "Noyon", "09/05/2026", basket(), arrivals()));
    // Only the release file goes; the arrivals file stays.
    QVERIFY(QFile::remove(folder + "/LOST.LOS"));
    PageRequest request;
    request.kind = PageKind::Basketing;
    request.input = folder + "/LOST.los"; // the dialog may still offer the name
    request.made = Made;
    const ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY2(page.ok, qPrintable(page.error));
    // The heading keeps its ": " and the blank before the date, with nothing in either place. The
    // rows still appear, so they do not depend on the .LOS file.
    QVERIFY(page.value.bytes.contains(head(MadeText) + nb("Basketting-list :  </p>") +
                                      nb("Aerts Jan ")));
}

void tst_ListPages::headingIsEscaped()
{
    const QString folder = m_dir.filePath("markup");
    // The point contains all four characters that the pages escape.
    QVERIFY(
        writeRace(folder, "M", "St. <b>Quentin</b> & \"Co\"", "09/05/2026", basket(), arrivals()));
    PageRequest request;
    request.kind = PageKind::Clocking;
    request.input = folder + "/M.AAN";
    request.made = Made;
    const ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY2(page.ok, qPrintable(page.error));
    QVERIFY(page.value.bytes.contains(
        head(MadeText) +
        nb("Clocking-list : St. &lt;b&gt;Quentin&lt;/b&gt; &amp; &quot;Co&quot; 09/05/2026</p>") +
        nb("   1  08:59:59,99 ")));
}

void tst_ListPages::unreadableInputsFail()
{
    PageRequest request;
    request.kind = PageKind::Clocking;
    request.input = m_folder + "/NOSUCH.AAN";
    ValueResult<BuiltPage> page = buildPage(request);
    QVERIFY(!page.ok);
    // The message names the file as "NOSUCH.aan", not in the case it was asked for.
    QVERIFY2(page.error.contains("NOSUCH.aan"), qPrintable(page.error));

    request.kind = PageKind::Competitors;
    request.databasePath = m_dir.filePath("none.mdb");
    page = buildPage(request);
    QVERIFY(!page.ok);
    QVERIFY(!QFile::exists(request.databasePath)); // never made by opening it

    // A release file cut short is an error, not an empty heading.
    const QString folder = m_dir.filePath("cut");
    QVERIFY(writeRace(folder, "CUT", "Noyon", "09/05/2026", basket(), arrivals()));
    QFile los(folder + "/CUT.LOS");
    QVERIFY(los.open(QIODevice::ReadWrite));
    // Cut to 6 bytes, which leaves a release file too short to read.
    QVERIFY(los.resize(6));
    los.close();
    request.kind = PageKind::Basketing;
    request.input = folder + "/CUT.LOS";
    page = buildPage(request);
    QVERIFY(!page.ok);
    QVERIFY2(page.error.contains("damaged"), qPrintable(page.error));
}

void tst_ListPages::placesOfFiveDigitsAreWrittenWhole()
{
    ReleasePageInput input;
    // 10000 identical arrivals, so the last place has five digits, one more than the 4-column
    // place field.
    for (int i = 0; i < 10000; ++i)
        input.entries.append(pigeon("X", "R", "B", 10, 0, 0, 0));
    const QString body = pages::clockingBody(input);
    // Place 9999 fills the four columns exactly, with no leading blank.
    QVERIFY(body.contains(QLatin1String(nb("<BR>9999  10:00:00,00 R"))));
    // Place 10000 is written whole and simply pushes the row one column right. Ring "R" is padded
    // to 20 and name "X" to 30.
    QVERIFY(body.endsWith(
        QLatin1String(nb("<BR>10000  10:00:00,00 R" + blanks(19) + "X" + blanks(29) + "<BR>"))));
}

void tst_ListPages::liveCopyCarriesRefreshTag()
{
    // With a refresh of 30 seconds, the frame puts the meta refresh line inside the head, ending
    // in "\r\r\n" like the head's other lines.
    const QByteArray page = PageFrame(Made, "x", 30);
    QCOMPARE(page, head(MadeText, "<meta http-equiv='refresh' content='30'>\r\r\n") + "x" + Tail);
    // Without the third argument the frame is the ordinary page, with no refresh line.
    QCOMPARE(PageFrame(Made, "x"), fixture::page(MadeText, "x"));
}

void tst_ListPages::valueOrDefault_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");
    const QVariant null{QMetaType(QMetaType::QString)};
    // A null value with an empty fallback gives an empty string, not the word "null" or anything
    // else.
    QTest::newRow("null, no default") << null << QString() << QString();
    QTest::newRow("null") << null << " "
                          << " ";
    QTest::newRow("empty") << QVariant("") << "-"
                           << "-";
    // Text of blanks only counts as empty and takes the fallback. Any other text is returned
    // trimmed, and numbers as their decimal text.
    QTest::newRow("blanks") << QVariant("   ") << "-"
                            << "-";
    QTest::newRow("trimmed") << QVariant("  de Vos ") << "-"
                             << "de Vos";
    QTest::newRow("number") << QVariant(42) << "-"
                            << "42";
}

void tst_ListPages::valueOrDefault()
{
    QFETCH(QVariant, value);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(ValueOrDefault(value, fallback), expected);
}

void tst_ListPages::columns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // The cell is padded with blanks or cut to the width, then escaped.
    QTest::newRow("padded") << "ab" << 4 << "ab  ";
    QTest::newRow("cut") << "abcdef" << 4 << "abcd";
    // Width counts what the reader sees; an entity is never cut.
    QTest::newRow("entity at the edge") << "abc&def" << 4 << "abc&amp;";
    // Five visible characters become five entities, with no padding.
    QTest::newRow("all four") << "<\"&\">" << 5 << "&lt;&quot;&amp;&quot;&gt;";
    QTest::newRow("windows-1252 kept")
        << QString::fromUtf8("Noël €") << 6 << QString::fromUtf8("Noël €");
    QTest::newRow("other letters as references")
        << QString::fromUtf8("Łódź") << 5 << QString::fromUtf8("&#321;ód&#378; ");
    QTest::newRow("a pair of halves is one character")
        << QString::fromUtf8("a\U0001F426b") << 2 << "a&#128038;";
}

void tst_ListPages::columns()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(dataColumn(text, width), expected);
}

void tst_ListPages::replaceExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // Only the text after the last dot of the file name is replaced; a name with no dot gets one
    // added.
    QTest::newRow("longer extension") << "p.html"
                                      << "htm"
                                      << "p.htm";
    QTest::newRow("no extension") << "results"
                                  << "htm"
                                  << "results.htm";
    QTest::newRow("basket of a release") << "x.los"
                                         << "bin"
                                         << "x.bin";
    QTest::newRow("short extension") << "a.b"
                                     << "htm"
                                     << "a.htm";
    // The dot in the folder part is not an extension.
    QTest::newRow("dots in the folder") << "/srv/club.v2/page"
                                        << "htm"
                                        << "/srv/club.v2/page.htm";
    // The extension is written as given, upper case included.
    QTest::newRow("two dots") << "race.2026.los"
                              << "LOS"
                              << "race.2026.LOS";
    // A leading dot alone does not start an extension.
    QTest::newRow("hidden file") << ".page"
                                 << "htm"
                                 << ".page.htm";
}

void tst_ListPages::replaceExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(pages::replaceExtension(name, extension), expected);
}

void tst_ListPages::sortKeepsFileOrderOfEqualNames()
{
    // Random names with many repeats, upper and lower case and accents:
    // the result is the stable order by character code.
    const QStringList names{"de Vos", "Zeger", "Aerts",      "aerts", QString::fromUtf8("Émile"),
                            "Zeger ", "Maes",  "de Vos Piet"};
    // A fixed seed gives the same 400 names on each run, so a failure repeats.
    QRandomGenerator random(7);
    // Entry 0 is an empty entry that the sort must leave in place. The expected order skips it,
    // and the whole list is compared.
    PigeonList entries{PigeonEntry{}};
    for (int i = 0; i < 400; ++i) {
        PigeonEntry entry = pigeon(names.at(random.bounded(int(names.size()))), "", "");
        // IDDuif makes the entries with equal names distinguishable, so that a sort which reorders
        // them fails the compare.
        entry.IDDuif = i;
        entries.append(entry);
    }
    PigeonList expected = entries;
    // Stable sort by QString's operator<, that is by UTF-16 code: "Zeger" before "Zeger " before
    // "aerts", and "É" after all ASCII.
    std::stable_sort(
        expected.begin() + 1, expected.end(),
        [](const PigeonEntry &a, const PigeonEntry &b) { return a.OwnerName < b.OwnerName; });
    sortByOwnerName(entries);
    QCOMPARE(entries, expected);
}

void tst_ListPages::writePageLeavesNothingOnFailure()
{
    const QString path = m_dir.filePath("nofolder/page.htm");
    // The folder does not exist, so the write fails and must leave no file.
    QVERIFY(!writePageFile(path, "x").ok);
    QVERIFY(!QFile::exists(path));
    const QString good = m_dir.filePath("page.htm");
    QVERIFY(writePageFile(good, "<html>").ok);
    QCOMPARE(readAll(good), QByteArray("<html>"));
    // Hidden files are listed too, so a leftover temporary file next to page.htm fails the
    // compare.
    QCOMPARE(QDir(m_dir.path()).entryList({"page.htm*"}, QDir::Files | QDir::Hidden),
             QStringList{"page.htm"});
}

QTEST_GUILESS_MAIN(tst_ListPages)
#include "tst_listpages.moc"
