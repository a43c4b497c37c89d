// The statements the programs run, word for word, on a database made by
// zpvdb's schema code, with the rows they must give on the small club.

#include "dbfixture.h"

#include "general.h"
#include "racedatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace zpv;

// Each test function runs on its own temporary root, which init builds from the schema and fills
// with the small club, so marks and edits never carry over from one test to the next.
class tst_AccessSql : public QObject
{
    Q_OBJECT

private slots:
    // Called by QtTest before every test function. If it fails, that test function is skipped.
    void init();
    // Called after every test function. It drops the root, which closes and removes the named
    // connection and deletes the temporary folder.
    void cleanup();

    void loftGridByLoftNumber();
    void basketStatusChoice();
    // Each row pairs one marking statement with the pigeon ids the basket query must then return,
    // in ascending order.
    void basketMarkingAndQuery_data();
    void basketMarkingAndQuery();
    void releasePointsByName();
    void activePigeons();
    void arrivedStatusUpdate();
    void raceResultRows();
    void competitorsList();
    // Each row pairs one statement with whether the engine must accept it.
    void yesNoColumnsHoldOnlyOneAndZero_data();
    void yesNoColumnsHoldOnlyOneAndZero();

private:
    // Values of `column` over the rows of `statement`, in order.
    QVariantList column(const QString &statement, const QString &name);
    // A failed statement yields the single value "failed", which converts to 0, so the comparison
    // fails with a list such as {0} instead of passing on an empty list.
    QList<int> ids(const QString &statement, const QString &name);

    // Created in init and released in cleanup. Between tests it is null.
    std::unique_ptr<DatabaseRoot> m_root;
};

namespace {

// The inner joins keep only pigeons whose status, colour and owner rows exist. In the small club
// every pigeon has all three, so all 8 can appear. The trailing space lets BasketCondition be
// appended directly.
constexpr auto BasketQuery =
    "SELECT Klanten.Naam, Klanten.Voornaam, Duiven.IDDuif, Duiven.ELCode, Duiven.IDHok, "
    "Duiven.IDStatus, Kleur.Kleur, Duiven.LandCode, Duiven.ReserveDuif, Duiven.InzetWedstrijd, "
    "Duiven.Ringcompleet, Duiven.RingCode, Status.Actief FROM ((Duiven INNER JOIN Status ON "
    "Duiven.IDStatus = Status.IDStatus) INNER JOIN Kleur ON Duiven.IDKleur = Kleur.IDkleur) INNER "
    "JOIN Klanten ON Duiven.IDEigenaar = Klanten.IDklant ";
// It selects a row only when Inkorven holds the value that True compares equal to.
// yesNoColumnsHoldOnlyOneAndZero checks that nothing else can be stored there.
constexpr auto BasketCondition = " WHERE Duiven.Inkorven =True";

// The loft join also drops pigeons without a loft row. The filter on Actief keeps statuses 1 and 2
// of the small club. Its column is spelt IDstatus, and the test reads it under that name.
constexpr auto ActivePigeonsQuery =
    "SELECT Duiven.ELCode, Duiven.IDstatus,Duiven.Ringcompleet, Duiven.IDDuif, Hok.IDHok, "
    "Hok.HokNummer, Status.Actief, Klanten.Naam, Klanten.Voornaam FROM Klanten INNER JOIN ((Hok "
    "INNER JOIN Duiven ON Hok.IDHok = Duiven.IDHok) INNER JOIN Status ON Duiven.IDStatus = "
    "Status.IDStatus) ON Klanten.IDklant = Duiven.IDEigenaar WHERE (((Status.Actief) = True))";

// Used where the statement has no ORDER BY, so the order of rows is not fixed and only the set is
// compared.
QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

void tst_AccessSql::init()
{
    m_root = std::make_unique<DatabaseRoot>();
    const zpv::Result ready = m_root->init();
    QVERIFY2(ready.ok, qPrintable(ready.error));
    // exec returns the first error together with its statement, so a failure shows which insert
    // broke.
    QCOMPARE(m_root->exec(smallClub()), QString());
}

void tst_AccessSql::cleanup()
{
    m_root.reset();
}

// Values are looked up by field name, so the name must match a column of the result. On a failing
// statement the engine's message is logged and the marker value is returned.
QVariantList tst_AccessSql::column(const QString &statement, const QString &name)
{
    QVariantList values;
    QSqlQuery query(m_root->db());
    if (!query.exec(statement)) {
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return {QStringLiteral("failed")};
    }
    while (query.next())
        values.append(query.value(name));
    return values;
}

QList<int> tst_AccessSql::ids(const QString &statement, const QString &name)
{
    QList<int> result;
    for (const QVariant &value : column(statement, name))
        result.append(value.toInt());
    return result;
}

// The first two rows are loft 2 (Zuid) and loft 3, whose Afdeling is NULL.
void tst_AccessSql::loftGridByLoftNumber()
{
    const QString statement =
        QStringLiteral("SELECT Afdeling, HokNummer, IDHok, Verdieping FROM Hok ORDER BY HokNummer");
    // Loft numbers sort as numbers: 4, 12, 30.
    QCOMPARE(ids(statement, QStringLiteral("IDHok")), (QList<int>{2, 3, 1}));
    const QVariantList sections = column(statement, QStringLiteral("Afdeling"));
    QCOMPARE(Nz(sections.at(0)), QStringLiteral("Zuid"));
    QCOMPARE(Nz(sections.at(1)), QString()); // a null section shows empty
}

// Table and column names are written in mixed case (STATUS, IDSTATUS, STatus, IDstatus) and must
// still resolve. By name the rows are Kweek (4), Reserve (2), Wedstrijd (1). Kweek has Actief 0
// and Wedstrijd has Actief 1.
void tst_AccessSql::basketStatusChoice()
{
    const QString statement =
        QStringLiteral("SELECT  * FROM STATUS WHERE IDSTATUS >0 ORDER BY STatus");
    // Ordered by name; status 0 is not offered.
    QCOMPARE(ids(statement, QStringLiteral("IDstatus")), (QList<int>{4, 2, 1}));
    const QVariantList active = column(statement, QStringLiteral("Actief"));
    QCOMPARE(active.at(0).toBool(), false);
    QCOMPARE(active.at(2).toBool(), true);
}

void tst_AccessSql::basketMarkingAndQuery_data()
{
    QTest::addColumn<QString>("marking");
    QTest::addColumn<QList<int>>("basketed");

    // Marks every pigeon, so all 8 come back.
    QTest::newRow("all pigeons") << "Update Duiven SET Inkorven =TRUE"
                                 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Aangekomen is 1 only for pigeons 1, 4, 5 and 8 in the small club.
    QTest::newRow("basketted pigeons")
        << "UPDATE Duiven SET Inkorven = TRUE WHERE Aangekomen= True" << QList<int>{1, 4, 5, 8};
    // The status number is appended as text. Status 2 belongs to pigeons 2 and 6.
    QTest::newRow("pigeons with status 2")
        << QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE IDStatus =") + QString::number(2)
        << QList<int>{2, 6};
    // Clears every mark, so the basket is empty.
    QTest::newRow("no option") << "UPDATE Duiven SET Inkorven = False" << QList<int>{};
}

// All marks are first set and then cleared before the row's marking runs. This proves the clear
// works even when every pigeon was marked before.
void tst_AccessSql::basketMarkingAndQuery()
{
    QFETCH(QString, marking);
    QFETCH(QList<int>, basketed);

    // Marks of an earlier basket must not survive the reset.
    QCOMPARE(m_root->exec({QStringLiteral("Update Duiven SET Inkorven =TRUE"),
                           QStringLiteral("UPDATE Duiven SET Inkorven = False"), marking}),
             QString());
    // The same text the basket uses: the joined columns plus the Inkorven condition.
    const QString query = QString::fromLatin1(BasketQuery) + QString::fromLatin1(BasketCondition);
    QCOMPARE(sorted(ids(query, QStringLiteral("IDDuif"))), basketed);

    // Pigeons whose band is null or blank are skipped by the basket.
    QList<int> withBand;
    QSqlQuery rows(m_root->db());
    QVERIFY(rows.exec(query));
    while (rows.next()) {
        // Pigeon 3 has a NULL band and pigeon 5 has eight blanks. Both trim to empty and are left
        // out.
        if (!Nz(rows.value(QStringLiteral("ELCode")), QString()).trimmed().isEmpty())
            withBand.append(rows.value(QStringLiteral("IDDuif")).toInt());
        // The basket reads colour and ring code from each row, so both columns must be in the
        // result.
        QVERIFY(rows.record().contains(QStringLiteral("Kleur")));
        QVERIFY(rows.record().contains(QStringLiteral("RingCode")));
    }
    // Stays ascending because basketed is. For example, {1, 4, 5, 8} becomes {1, 4, 8}.
    QList<int> expected;
    for (int id : basketed)
        if (id != 3 && id != 5)
            expected.append(id);
    QCOMPARE(sorted(withBand), expected);
}

// A plain byte order would give Noyon, Orléans, bourges, because capitals sort before lower case.
// The expected order shows that the comparison ignores case.
void tst_AccessSql::releasePointsByName()
{
    const QString statement = QStringLiteral("Select * from Losplaats order by Losplaats");
    // Names sort without regard to case, as in the field: bourges, Noyon, Orléans.
    QCOMPARE(ids(statement, QStringLiteral("IDLosplaats")), (QList<int>{2, 1, 3}));
    const QVariantList x = column(statement, QStringLiteral("X"));
    const QVariantList y = column(statement, QStringLiteral("Y"));
    // The coordinates are compared as float, so a value stored with more precision still matches.
    QCOMPARE(x.at(0).toFloat(), 2.3987f);
    QCOMPARE(y.at(0).toFloat(), 47.081f);
    // The accented name must come back unchanged.
    QCOMPARE(Nz(column(statement, QStringLiteral("Losplaats")).at(2)), QStringLiteral("Orléans"));
}

// Pigeons 4 (status 4) and 7 (status 0) are left out because their statuses are not active.
void tst_AccessSql::activePigeons()
{
    const QString statement = QString::fromLatin1(ActivePigeonsQuery);
    // Statuses 1 and 2 are active; band-less pigeons 3 and 5 come too.
    QCOMPARE(sorted(ids(statement, QStringLiteral("IDDuif"))), (QList<int>{1, 2, 3, 5, 6, 8}));

    QSqlQuery query(m_root->db());
    QVERIFY(query.exec(statement));
    bool sawPigeon2 = false;
    while (query.next()) {
        // The filter must hold on every row, not only on the ids counted above.
        QVERIFY(query.value(QStringLiteral("Actief")).toBool());
        if (query.value(QStringLiteral("IDDuif")).toInt() != 2)
            continue;
        sawPigeon2 = true;
        // Pigeon 2 is in loft 2, whose HokNummer is 4, and its owner de Vos has a NULL first name.
        QCOMPARE(query.value(QStringLiteral("IDstatus")).toInt(), 2);
        QCOMPARE(query.value(QStringLiteral("IDHok")).toInt(), 2);
        QCOMPARE(query.value(QStringLiteral("HokNummer")).toInt(), 4);
        QCOMPARE(Nz(query.value(QStringLiteral("Naam"))), QStringLiteral("de Vos"));
        QVERIFY(query.value(QStringLiteral("Voornaam")).isNull());
        QCOMPARE(query.value(QStringLiteral("ELCode")).toString(), QStringLiteral("AAAA0002"));
    }
    // Guards against the checks above never running because pigeon 2 was missing.
    QVERIFY(sawPigeon2);
}

// First clears every arrival, then sets it again through a prepared statement with a bound bool,
// as a row edit does.
void tst_AccessSql::arrivedStatusUpdate()
{
    QCOMPARE(m_root->exec({QStringLiteral("UPDATE Duiven SET Aangekomen = false")}), QString());
    const QString all = QStringLiteral("SELECT * FROM Duiven ORDER BY IDDuif");
    QCOMPARE(ids(all, QStringLiteral("IDDuif")), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (const QVariant &flag : column(all, QStringLiteral("Aangekomen")))
        QCOMPARE(flag.toBool(), false);

    // The row edit stores a bound true, which "= True" must find.
    QSqlQuery edit(m_root->db());
    QVERIFY(edit.prepare(QStringLiteral("UPDATE Duiven SET Aangekomen = ? WHERE IDDuif = ?")));
    // Pigeon 7 has status 0. It must still reach the basket, because the basket query does not
    // filter on Actief.
    for (int id : {2, 7}) {
        edit.addBindValue(true);
        edit.addBindValue(id);
        QVERIFY2(edit.exec(), qPrintable(edit.lastError().text()));
    }
    QCOMPARE(ids(QStringLiteral("SELECT IDDuif FROM Duiven WHERE Aangekomen= True ORDER BY IDDuif"),
                 QStringLiteral("IDDuif")),
             (QList<int>{2, 7}));
    // Rebuilds the basket from the arrivals: all marks are cleared, then only arrived pigeons are
    // marked.
    QCOMPARE(
        m_root->exec({QStringLiteral("UPDATE Duiven SET Inkorven = False"),
                      QStringLiteral("UPDATE Duiven SET Inkorven = TRUE WHERE Aangekomen= True")}),
        QString());
    QCOMPARE(sorted(ids(QString::fromLatin1(BasketQuery) + QString::fromLatin1(BasketCondition),
                        QStringLiteral("IDDuif"))),
             (QList<int>{2, 7}));
}

// Writes one race and three result rows with ids from NextId, then reads them back through their
// joins.
void tst_AccessSql::raceResultRows()
{
    const ValueResult<qint32> nextRace = NextId(m_root->db(), QStringLiteral("Wedstrijd"));
    QVERIFY2(nextRace.ok, qPrintable(nextRace.error));
    const qint32 race = nextRace.value;
    QCOMPARE(race, 1);

    QSqlQuery insert(m_root->db());
    QVERIFY(insert.prepare(QStringLiteral(
        "INSERT INTO Wedstrijd (IDWedstrijd, IDLocation, deelnemers, training, LosTijd, Datum,"
        " IDKategorie, IDregio, IDFormule) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    // The values are bound in the order of the column list: location 2 (bourges), training false,
    // then times and dates as text.
    for (const QVariant &value : QVariantList{race, 2, 3, false, QStringLiteral("06:00"),
                                              QStringLiteral("12/05/2024"), 1, 1, 0})
        insert.addBindValue(value);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

    QVERIFY(insert.prepare(QStringLiteral(
        "INSERT INTO WedstrijdDetail (IDWedstrijdDetail, IDWedstrijd, IDDuif, Plaats, ZPVPlaats,"
        " aankomst, Honderdsten, Coefficient, ZPVPunten, Reserve) VALUES (?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, ?)")));
    // The pigeons finishing first, second and third.
    const QList<int> arrivals{8, 2, 1};
    for (int place = 1; place <= 3; ++place) {
        const ValueResult<qint32> nextDetail =
            NextId(m_root->db(), QStringLiteral("WedstrijdDetail"));
        QVERIFY2(nextDetail.ok, qPrintable(nextDetail.error));
        const qint32 detail = nextDetail.value;
        // Each NextId sees the row inserted in the previous pass, so the ids run 1, 2, 3 in step
        // with the place.
        QCOMPARE(detail, place);
        const float coefficient =
            ToSingle(QString::number(place * 100.0 / 3, 'f', 4), PointSeparator);
        // Points equal the coefficient only for place 1. Reserve is true only for pigeon 2.
        for (const QVariant &value :
             QVariantList{detail, race, arrivals.at(place - 1), place, place,
                          QStringLiteral("07:05:0%1").arg(place), 42, coefficient,
                          place == 1 ? coefficient : 0.0f, arrivals.at(place - 1) == 2})
            insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    // The highest ids are now 3 and 1, so the next ones are 4 and 2.
    QCOMPARE(NextId(m_root->db(), QStringLiteral("WedstrijdDetail")).value, 4);
    QCOMPARE(NextId(m_root->db(), QStringLiteral("Wedstrijd")).value, 2);

    // The rows read back through the relations of the result.
    QSqlQuery result(m_root->db());
    // training was bound as false, so the filter "= False" must still find the race.
    QVERIFY2(result.exec(QStringLiteral(
                 "SELECT WedstrijdDetail.Plaats, WedstrijdDetail.Coefficient,"
                 " WedstrijdDetail.ZPVPunten, WedstrijdDetail.Reserve, WedstrijdDetail.aankomst,"
                 " Duiven.ELCode, Losplaats.Losplaats, Wedstrijd.training"
                 " FROM ((WedstrijdDetail INNER JOIN Wedstrijd ON WedstrijdDetail.IDWedstrijd ="
                 " Wedstrijd.IDWedstrijd) INNER JOIN Duiven ON WedstrijdDetail.IDDuif ="
                 " Duiven.IDDuif) INNER JOIN Losplaats ON Wedstrijd.IDLocation ="
                 " Losplaats.IDLosplaats WHERE Wedstrijd.training = False ORDER BY"
                 " WedstrijdDetail.Plaats")),
             qPrintable(result.lastError().text()));
    QStringList seen;
    while (result.next()) {
        // Indexes follow the select list: 0 place, 5 band, 1 coefficient, 2 points, 3 reserve, 4
        // arrival.
        seen.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(result.value(0).toInt())
                        .arg(result.value(5).toString())
                        .arg(result.value(1).toFloat(), 0, 'f', 4)
                        .arg(result.value(2).toFloat(), 0, 'f', 4)
                        .arg(result.value(3).toBool() ? QStringLiteral("reserve")
                                                      : QStringLiteral("regular"))
                        .arg(result.value(4).toString()));
        // IDLocation 2 is the release point stored as bourges.
        QCOMPARE(result.value(6).toString(), QStringLiteral("bourges"));
        QCOMPARE(result.value(7).toBool(), false);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("1 FFFF0008 33.3333 33.3333 regular 07:05:01"),
                                QStringLiteral("2 AAAA0002 66.6667 0.0000 reserve 07:05:02"),
                                QStringLiteral("3 CCCC0001 100.0000 0.0000 regular 07:05:03")}));
}

// Sorts by country, name, first name and ring, with the identifiers written in lower case
// (klanten.naam).
void tst_AccessSql::competitorsList()
{
    const QString statement =
        QStringLiteral("SELECT Klanten.Naam, Klanten.Land, Duiven.Ringcompleet, Klanten.voornaam") +
        QStringLiteral(" FROM Duiven INNER JOIN Klanten ON Duiven.IDEigenaar = Klanten.IDklant") +
        QStringLiteral(
            " ORDER BY Klanten.Land, klanten.naam, klanten.voornaam, Duiven.Ringcompleet");
    // Each owner has a distinct name, so the NULL first name of de Vos does not affect the order.
    QSqlQuery query(m_root->db());
    QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    QStringList rows;
    while (query.next())
        rows.append(Nz(query.value(QStringLiteral("Land"))) + QLatin1Char(' ') +
                    Nz(query.value(QStringLiteral("Naam"))) + QLatin1Char(' ') +
                    Nz(query.value(QStringLiteral("Ringcompleet"))));
    // Names sort without regard to case, as in the field: "de Vos" before "Dekker".
    QCOMPARE(rows, (QStringList{QStringLiteral("BE Zeger BE 2020-1000004"),
                                QStringLiteral("BE Zeger BE 2023-1000001"),
                                QStringLiteral("BE Zeger BE 2023-1000007"),
                                QStringLiteral("NL de Vos NL 2022-1000002"),
                                QStringLiteral("NL de Vos NL 2023-1000005"),
                                QStringLiteral("NL Dekker NL 2021-1000003"),
                                QStringLiteral("NL Dekker NL 2023-1000006"),
                                QStringLiteral("NL Dekker NL 2024-1000008")}));
}

// Only 1 and 0 may be stored: -1, NULL and 2 must be refused. An insert that gives only the key
// must be accepted, so the omitted yes/no columns must not need a value.
void tst_AccessSql::yesNoColumnsHoldOnlyOneAndZero_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("true") << "UPDATE Duiven SET Aangekomen = True" << true;
    QTest::newRow("false") << "UPDATE Duiven SET Inkorven = FALSE" << true;
    QTest::newRow("Access true (-1)") << "UPDATE Duiven SET Aangekomen = -1" << false;
    QTest::newRow("null") << "UPDATE Duiven SET Inkorven = NULL" << false;
    QTest::newRow("status -1") << "UPDATE Status SET Actief = -1" << false;
    QTest::newRow("reserve 2") << "INSERT INTO WedstrijdDetail (IDWedstrijdDetail, Reserve) "
                                  "VALUES (1, 2)"
                               << false;
    QTest::newRow("default on insert") << "INSERT INTO Wedstrijd (IDWedstrijd) VALUES (5)" << true;
}

// exec returns an empty string exactly when every statement ran, so emptiness stands for
// acceptance.
void tst_AccessSql::yesNoColumnsHoldOnlyOneAndZero()
{
    QFETCH(QString, statement);
    QFETCH(bool, accepted);
    // A -1 would silently drop out of every "= True" selection.
    QCOMPARE(m_root->exec({statement}).isEmpty(), accepted);
}

// Builds a main that runs the tests without a GUI. The moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(tst_AccessSql)
#include "tst_accesssql.moc"
