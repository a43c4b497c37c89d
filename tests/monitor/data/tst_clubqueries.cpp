// The club database's queries that the windows show: the statuses of the
// basketing dialog, the release points of the parameters dialog and the
// lofts of the loft grid, on a real database made by zpvdb.

#include "basketing.h"
#include "clubqueries.h"
#include "general.h"
#include "racefixture.h"

#include <QtTest>

using fixture::Race;

class tst_ClubQueries : public QObject
{
    Q_OBJECT

private slots:
    void basketStatusesByNameWithoutStatusZero();
    void releasePointsInNameOrder_data();
    void releasePointsInNameOrder();
    void loftsByKeyFirstRowWins();
    void missingTableFails_data();
    void missingTableFails();
};

void tst_ClubQueries::basketStatusesByNameWithoutStatusZero()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    const zpv::ValueResult<QList<zpv::BasketStatus>> statuses =
        zpv::basketStatuses(race.state->database());
    QVERIFY2(statuses.ok, qPrintable(statuses.error));
    QStringList names;
    QList<int> ids;
    for (const zpv::BasketStatus &s : statuses.value) {
        names << s.Status;
        ids << s.IDStatus;
    }
    // Status 0 ("Onbekend") is never offered; the rest by name, not by key.
    QCOMPARE(names, (QStringList{"Kweek", "Reserve", "Wedstrijd"}));
    QCOMPARE(ids, (QList<int>{4, 2, 1}));
}

void tst_ClubQueries::releasePointsInNameOrder_data()
{
    QTest::addColumn<int>("separator");
    QTest::addColumn<float>("textX"); // X of the point stored as text "2,5"

    // Coordinates stored as text follow the regional settings; stored as
    // numbers they are taken as they are.
    QTest::newRow("comma") << zpv::CommaSeparator << 2.5f;
    QTest::newRow("point") << zpv::PointSeparator << 2.0f;
}

void tst_ClubQueries::releasePointsInNameOrder()
{
    QFETCH(int, separator);
    QFETCH(float, textX);
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.exec("INSERT INTO Losplaats (IDLosplaats, Losplaats, X, Y) VALUES "
                      "(7, 'Arras', '2,5', 50.25)"));

    const zpv::ValueResult<QList<zpv::ReleasePoint>> points =
        zpv::loadReleasePoints(race.state->database(), separator);
    QVERIFY2(points.ok, qPrintable(points.error));
    QCOMPARE(points.value.size(), 2);
    const zpv::ReleasePoint &arras = points.value.at(0);
    QCOMPARE(arras.Losplaats, QString("Arras"));
    QCOMPARE(arras.IDLosplaats, 7);
    QCOMPARE(arras.X, textX);
    QCOMPARE(arras.Y, 50.25f);
    const zpv::ReleasePoint &noyon = points.value.at(1);
    QCOMPARE(noyon.Losplaats, QString("Noyon"));
    QCOMPARE(noyon.IDLosplaats, 1);
    QCOMPARE(noyon.X, 3.0f);
    QCOMPARE(noyon.Y, 49.5f);
}

void tst_ClubQueries::loftsByKeyFirstRowWins()
{
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    const zpv::ValueResult<QHash<qint32, zpv::LoftRow>> lofts =
        zpv::loadLofts(race.state->database());
    QVERIFY2(lofts.ok, qPrintable(lofts.error));
    QCOMPARE(lofts.value.size(), 2);
    QCOMPARE(lofts.value.value(1).number, QString("12"));
    QCOMPARE(lofts.value.value(1).section, QString("Noord"));
    // A null section reads as empty, not as "0" or a null text shown oddly.
    QCOMPARE(lofts.value.value(2).number, QString("5"));
    QVERIFY(lofts.value.value(2).section.isEmpty());
}

void tst_ClubQueries::missingTableFails_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("statuses") << "Status";
    QTest::newRow("release points") << "Losplaats";
    QTest::newRow("lofts") << "Hok";
}

void tst_ClubQueries::missingTableFails()
{
    QFETCH(QString, table);
    Race race;
    QVERIFY2(race.make().isEmpty(), "fixture");
    QVERIFY(race.exec("DROP TABLE " + table));
    const QSqlDatabase db = race.state->database();
    zpv::Result result;
    if (table == "Status")
        result = zpv::basketStatuses(db);
    else if (table == "Losplaats")
        result = zpv::loadReleasePoints(db, zpv::PointSeparator);
    else
        result = zpv::loadLofts(db);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(table, Qt::CaseInsensitive), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(tst_ClubQueries)
#include "tst_clubqueries.moc"
