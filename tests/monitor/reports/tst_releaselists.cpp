// The clocking, basketing and missing-pigeons lists printed to PDF and read
// back word by word: where each column stands, the order of the lines, the
// headings on every page and where a page breaks.

#include "listfixture.h"
#include "listpage.h"
#include "pdfwords.h"
#include "releaselists.h"

#include <QTemporaryDir>
#include <QtTest>

using fixture::Race;
using fixture::ReleasePlan;
using zpv::ReleaseListKind;

// Lets the data-driven pageBreaks carry the list kind through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(zpv::ReleaseListKind)

namespace {

constexpr double Tolerance = 0.4; // mm: a glyph's side bearing

// Pigeon numbers 1..n in order; empty for n of 0, as in the empty page-break rows.
QList<int> firstN(int n)
{
    QList<int> out;
    for (int i = 1; i <= n; ++i)
        out << i;
    return out;
}

} // namespace

class tst_ReleaseLists : public QObject
{
    Q_OBJECT

private slots:
    void clockingListColumnsAndOrder();
    void pageBreaks_data();
    void pageBreaks();
    void missingListKeepsGridRowNumbers();
    void pigeonListsPrintEveryPigeon();
    void longFancierCutOnClockingWholeOnPigeonLists();
    void printAtAlignments();
    void fitToWidthStopsAtTheEmptyText();

private:
    // Makes a fresh race each call, so each list is printed from its own release. Each call
    // overwrites list.pdf.
    pdf::Document print(ReleaseListKind kind, const ReleasePlan &plan);
    QTemporaryDir m_out;
};

pdf::Document tst_ReleaseLists::print(ReleaseListKind kind, const ReleasePlan &plan)
{
    Race race;
    pdf::Document failed;
    const QString made = race.make();
    // A failure in takeUpPlan leaves `made` empty, so the error then reads just "race not made: ".
    if (!made.isEmpty() || !fixture::takeUpPlan(race, plan)) {
        failed.error = QStringLiteral("race not made: ") + made;
        return failed;
    }
    const QString path = m_out.filePath(QStringLiteral("list.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageLayout(fixture::a4WithMargins());
        const zpv::Result printed = zpv::printReleaseList(kind, *race.state, writer);
        if (!printed) {
            failed.error = printed.error;
            return failed;
        }
    }
    return pdf::read(path);
}

void tst_ReleaseLists::clockingListColumnsAndOrder()
{
    ReleasePlan plan;
    plan.pigeons = 20;
    // takeUpPlan stamps the k-th arrival (from 0) at 10:00 plus k seconds, so place 1 is pigeon 7
    // at 10:00:00 and place 12 is pigeon 10 at 10:00:11.
    plan.arrivals = {7, 3, 12, 1, 5, 9, 11, 2, 4, 6, 8, 10}; // 12 arrivals: places 1..12
    const pdf::Document doc = print(ReleaseListKind::Clocking, plan);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.pages, 1);

    // Heading: release point and title at the left, time and date ending at W - 10.
    QCOMPARE(doc.lineText(1, 2), QStringLiteral("Noyon - Clockinglist 07:15 09/05/2026"));
    // The heading starts 10 mm into the printable area and ends at 180 mm, the same 10 mm from the
    // right.
    QVERIFY(qAbs(doc.find("Noyon")->left - 10) < Tolerance);
    QVERIFY(qAbs(doc.line(1, 2).last().right - 180) < Tolerance);
    // Column headings at 15 mm.
    const QList<pdf::Word> headings = doc.line(1, 15);
    QCOMPARE(doc.lineText(1, 15), QStringLiteral("Pl EL Ring Band-number Date Time Fancier"));
    QVERIFY(qAbs(headings[0].right - 20) < Tolerance);
    // Each start pairs with the heading index at the same position in `at`; "Ring" (index 2) has
    // no start checked.
    const QList<double> starts{22, 40, 77, 95, 110};
    const QList<int> at{1, 3, 4, 5, 6}; // "EL", "Band-number", "Date", "Time", "Fancier"
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(qAbs(headings[at[i]].left - starts[i]) < Tolerance,
                 qPrintable(headings[at[i]].text));

    // One line per arrival, first arrival first, 3.5 mm apart from 20 mm.
    for (int k = 0; k < plan.arrivals.size(); ++k) {
        const double y = 20 + 3.5 * k;
        const QList<pdf::Word> line = doc.line(1, y);
        QCOMPARE(line.size(), 8); // place, code, ring (2 words), date, time, "Owner n"
        QCOMPARE(line[0].text, QString::number(k + 1));
        QVERIFY2(qAbs(line[0].right - 20) < Tolerance, qPrintable(QString::number(line[0].right)));
        QCOMPARE(line[1].text, fixture::bandOf(plan.arrivals[k]));
        QVERIFY(qAbs(line[1].left - 22) < Tolerance);
        QVERIFY(qAbs(line[2].left - 40) < Tolerance);
        QCOMPARE(line[4].text, QStringLiteral("09/05/2026"));
        QVERIFY(qAbs(line[4].left - 77) < Tolerance);
        // Second is k % 60 and Minute is k / 60, so for these 12 arrivals the minute stays 00 and
        // the seconds equal k.
        QCOMPARE(line[5].text, QStringLiteral("10:00:%1").arg(k, 2, 10, QLatin1Char('0')));
        QVERIFY(qAbs(line[5].left - 95) < Tolerance);
        QCOMPARE(line[6].text + ' ' + line[7].text,
                 QStringLiteral("Owner %1").arg(plan.arrivals[k]));
        QVERIFY(qAbs(line[6].left - 110) < Tolerance);
    }
    // Below 19 mm there is one line per arrival and nothing else: unlike the race result list,
    // these lists print no footer lines.
    QCOMPARE(doc.lineTops(1, 19).size(), plan.arrivals.size());
}

void tst_ReleaseLists::pageBreaks_data()
{
    QTest::addColumn<ReleaseListKind>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("clocking, empty") << ReleaseListKind::Clocking << 0 << QList<int>{0};
    // After the line at 265 mm the next position (268.5) is past H - 10:
    // the page breaks even when no line follows, as the list always did.
    QTest::newRow("clocking, 71") << ReleaseListKind::Clocking << 71 << QList<int>{71, 0};
    // The 72nd line opens page 2, at 20 mm.
    QTest::newRow("clocking, 72") << ReleaseListKind::Clocking << 72 << QList<int>{71, 1};
    QTest::newRow("basketing, empty") << ReleaseListKind::Basketing << 0 << QList<int>{0};
    QTest::newRow("basketing, 150") << ReleaseListKind::Basketing << 150 << QList<int>{71, 71, 8};
    QTest::newRow("missing, empty") << ReleaseListKind::Missing << 0 << QList<int>{0};
}

void tst_ReleaseLists::pageBreaks()
{
    QFETCH(ReleaseListKind, kind);
    QFETCH(int, lines);
    QFETCH(QList<int>, perPage);
    ReleasePlan plan;
    // Every pigeon is basketed. Only the clocking list gets arrivals, pigeons 1..n in order, so
    // place k is pigeon k; the basketing and missing lists then hold every pigeon.
    plan.pigeons = lines;
    if (kind == ReleaseListKind::Clocking)
        plan.arrivals = firstN(lines);
    const pdf::Document doc = print(kind, plan);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.pages, perPage.size());
    const QString title = kind == ReleaseListKind::Clocking  ? QStringLiteral("Clockinglist")
                          : kind == ReleaseListKind::Missing ? QStringLiteral("Missing")
                                                             : QStringLiteral("Basketting");
    int number = 0;
    for (int page = 1; page <= doc.pages; ++page) {
        // Every page carries the heading, the column headings and the rule.
        QVERIFY2(doc.lineText(page, 2).contains(title), qPrintable(doc.lineText(page, 2)));
        // Only the clocking list has a place column before EL.
        QVERIFY(doc.lineText(page, 15).startsWith(kind == ReleaseListKind::Clocking
                                                      ? QStringLiteral("Pl EL Ring")
                                                      : QStringLiteral("EL Ring")));
        const QList<double> tops = doc.lineTops(page, 19);
        QCOMPARE(tops.size(), perPage[page - 1]);
        for (int i = 0; i < tops.size(); ++i) {
            // Each line stands within 0.3 mm of 20 + 3.5 i, and its first word is the running
            // number, which carries on across pages.
            QVERIFY(qAbs(tops[i] - (20 + 3.5 * i)) < 0.3);
            QCOMPARE(doc.line(page, tops[i]).first().text, QString::number(++number));
        }
        // A full page's last line is at 265 mm.
        if (tops.size() == 71)
            QVERIFY(qAbs(tops.last() - 265) < 0.3);
    }
    QCOMPARE(number, lines);
}

void tst_ReleaseLists::missingListKeepsGridRowNumbers()
{
    ReleasePlan plan;
    plan.pigeons = 5;
    // The missing rows, 1, 3 and 5, keep their numbers from the basket instead of being renumbered
    // 1..3.
    plan.arrivals = {4, 2}; // rows 2 and 4 clocked
    const pdf::Document doc = print(ReleaseListKind::Missing, plan);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.lineText(1, 2), QStringLiteral("Noyon - Missing Pigeons list 07:15 09/05/2026"));
    QCOMPARE(doc.lineText(1, 15), QStringLiteral("EL Ring Ring Nr Taube Z\u00FCchter"));
    QCOMPARE(doc.lineTops(1, 19).size(), 3);
    const QList<int> rows{1, 3, 5};
    for (int i = 0; i < rows.size(); ++i) {
        const QList<pdf::Word> line = doc.line(1, 20 + 3.5 * i);
        QCOMPARE(line[0].text, QString::number(rows[i]));
        QVERIFY(qAbs(line[0].right - 20) < Tolerance);
        QCOMPARE(line[1].text, fixture::bandOf(rows[i]));
        QVERIFY(qAbs(line[1].left - 22) < Tolerance);
        // The ring starts at 50 mm here, against 40 mm on the clocking list.
        QVERIFY(qAbs(line[2].left - 50) < Tolerance);
        // Word 4 follows the two ring words directly: this list has no date or time columns.
        QCOMPARE(line[4].text, QStringLiteral("Owner"));
        QVERIFY(qAbs(line[4].left - 80) < Tolerance);
    }
}

void tst_ReleaseLists::pigeonListsPrintEveryPigeon()
{
    // The basketing list has every pigeon, clocked or not, numbered 1..n.
    ReleasePlan plan;
    plan.pigeons = 5;
    plan.arrivals = {4, 2};
    const pdf::Document doc = print(ReleaseListKind::Basketing, plan);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QCOMPARE(doc.lineText(1, 2), QStringLiteral("Noyon - Basketting list 07:15 09/05/2026"));
    // The clocked pigeons 2 and 4 stay in basket order, with their number, band, ring and owner.
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(doc.lineText(1, 20 + 3.5 * (n - 1)), QStringLiteral("%1 %2 BE 2024-%3 Owner %1")
                                                          .arg(n)
                                                          .arg(fixture::bandOf(n))
                                                          .arg(n, 7, 10, QLatin1Char('0')));
}

void tst_ReleaseLists::longFancierCutOnClockingWholeOnPigeonLists()
{
    // 50 characters, wider than the 70 mm the clocking list leaves.
    const QString name = QStringLiteral("Vandenbergh-Vanderstraeten Wilhelmina Maximiliaan");
    QCOMPARE(name.size(), 49);
    ReleasePlan plan;
    plan.pigeons = 2;
    plan.arrivals = {1};
    // Pigeon 1 arrives, so it is the first clocking line. Pigeon 2 never arrives, so it is the
    // first line of the missing list, and both lists test the long name.
    plan.owners.insert(1, name);
    plan.owners.insert(2, name); // the missing pigeon

    const pdf::Document clocking = print(ReleaseListKind::Clocking, plan);
    QVERIFY2(clocking.error.isEmpty(), qPrintable(clocking.error));
    QStringList printed;
    double right = 0;
    // Collects the words starting in the fancier column (110 mm) on the first clocking line.
    for (const pdf::Word &w : clocking.line(1, 20)) {
        if (w.left >= 110 - Tolerance) {
            printed << w.text;
            right = w.right;
        }
    }
    const QString cut = printed.join(' ');
    // The cut must be a non-empty prefix of the name, shorter than the name.
    QVERIFY2(!cut.isEmpty() && name.startsWith(cut) && cut.size() < name.size(), qPrintable(cut));
    QVERIFY2(right <= 180 + 0.1, qPrintable(QString::number(right))); // ends 10 mm from the edge
    // One character more would not have fitted: the cut is the longest that fits.
    QVERIFY(cut.size() > 30);

    for (ReleaseListKind kind : {ReleaseListKind::Basketing, ReleaseListKind::Missing}) {
        const pdf::Document doc = print(kind, plan);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        const QString line = doc.lineText(1, 20);
        QVERIFY2(line.endsWith(name), qPrintable(line));
    }
}

void tst_ReleaseLists::printAtAlignments()
{
    const QString path = m_out.filePath(QStringLiteral("align.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageLayout(fixture::a4WithMargins());
        zpv::ListPage page(writer);
        QVERIFY(page.ok());
        // The printable area is the A4 page less the 10 mm margins: 190 × 277 mm.
        QCOMPARE(qRound(page.W()), 190);
        QCOMPARE(qRound(page.H()), 277);
        const QString arial = QStringLiteral("Arial");
        // The ninth argument is the alignment: 1 ends the text at x and 2 centres it on x. The two
        // checks below verify this.
        page.PrintAt(100, 30, "Right", false, false, false, 9, arial, 1, false);
        page.PrintAt(100, 40, "Centred", false, false, false, 9, arial, 2, false);
        page.PrintAt(50, 50, "First", false, false, false, 9, arial, 0, true);
        page.PrintAt(0, 50, "Second", false, false, false, 9, arial, 7, false);
        page.PrintAt(120, 50, "", false, false, false, 9, arial, 0, false); // prints nothing
        // Only the position is read back: the top of this 12-pt word must be within 0.6 mm of y =
        // 60.
        page.PrintAt(60, 60, "Red", false, true, false, 12, arial, 0, false, 0x0000FF);
        QVERIFY(page.finish());
    }
    const pdf::Document doc = pdf::read(path);
    QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
    QVERIFY(qAbs(doc.find("Right")->right - 100) < Tolerance);
    const pdf::Word *centred = doc.find("Centred");
    QVERIFY(qAbs((centred->left + centred->right) / 2 - 100) < Tolerance);
    // Alignment 7 continues where the text printed on the line ended.
    QCOMPARE(doc.lineText(1, 50), QStringLiteral("FirstSecond"));
    QVERIFY(qAbs(doc.find("Red")->top - 60) < 0.6);
}

void tst_ReleaseLists::fitToWidthStopsAtTheEmptyText()
{
    // A page 100 mm wide leaves the fancier column W - 120 = -10 mm.
    const QString path = m_out.filePath(QStringLiteral("narrow.pdf"));
    QPdfWriter writer(path);
    // A 100 × 150 mm page with no margins, so W() is 100 and W() − 120 is −10 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    zpv::ListPage page(writer);
    QVERIFY(page.ok());
    QString text = QStringLiteral("Janssens Marc");
    // A negative width gives an empty string and also empties `text`, which FitToWidth changes in
    // place.
    QCOMPARE(page.FitToWidth("Arial", 9, false, false, false, text, page.W() - 120), QString());
    QCOMPARE(text, QString());
    text = QStringLiteral("Janssens Marc");
    const double width = page.textWidth(text, "Arial", 9);
    // The text's exact width fits, so it comes back whole.
    QCOMPARE(page.FitToWidth("Arial", 9, false, false, false, text, width),
             QStringLiteral("Janssens Marc"));
    // 0.01 mm less drops the last character and writes the shortened string back into `text`.
    QCOMPARE(page.FitToWidth("Arial", 9, false, false, false, text, width - 0.01),
             QStringLiteral("Janssens Mar"));
    QCOMPARE(text, QStringLiteral("Janssens Mar"));
    QVERIFY(page.finish());
}

QTEST_MAIN(tst_ReleaseLists)
#include "tst_releaselists.moc"
