/*
 * Table-driven tests of the general helpers: ValidateKey, which decides whether a key typed into a
 * tagged field is accepted and may change it, Nz, ToSingle and the decimal separator lookups. Each
 * _data function lists rows of input and expected output. The test of the same name fetches one
 * row and checks one call. Separators are passed as character codes.
 */
#include "general.h"

#include <QLocale>
#include <QtTest>

using namespace zpv;

class tst_General : public QObject
{
    Q_OBJECT

private slots:
    void validateKey_data();
    void validateKey();
    void nz_data();
    void nz();
    void toSingle_data();
    void toSingle();
    void decimalSeparator_data();
    void decimalSeparator();
};

namespace {
// These are the character codes of ',' and '.', the form in which the separator arguments take
// them.
constexpr int Comma = 44;
constexpr int Point = 46;
// Each refused row expects the key to come back as 0, so ValidateKey clears the typed key when it
// returns false.
constexpr int Refused = 0;
} // namespace

void tst_General::validateKey_data()
{
    // tag holds the field's codes, each ending in a blank; text is the field's current text;
    // selected is how many characters are selected; resultKey is the key after the call.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("separator");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("resultKey");

    // Apostrophe first, whatever the Tag.
    QTest::newRow("apostrophe, no tag") << ""
                                        << "" << 0 << int('\'') << Point << true << 0xB4;
    // An apostrophe becomes 0xB4 with no tag and under /> , but /N  refuses it.
    QTest::newRow("apostrophe under /N ") << "/N "
                                          << "" << 0 << int('\'') << Point << false << Refused;
    QTest::newRow("apostrophe under /> ") << "/> "
                                          << "" << 0 << int('\'') << Point << true << 0xB4;
    QTest::newRow("plain key, no tag") << ""
                                       << "abc" << 0 << int('x') << Point << true << int('x');

    // Upper case before the sets.
    QTest::newRow("/> /K  a -> A") << "/> /K "
                                   << "" << 0 << int('a') << Point << true << int('A');
    // /> upper-cases before the set check, so under /> /K  a letter passes as upper case while a
    // digit is still refused.
    QTest::newRow("/> /K  1 refused") << "/> /K "
                                      << "" << 0 << int('1') << Point << false << Refused;
    // Upper-casing reaches past ASCII: e-acute 0xE9 becomes 0xC9.
    QTest::newRow("/> e-acute upper") << "/> "
                                      << "" << 0 << 0xE9 << Point << true << 0xC9;
    // Without /> , /K  keeps the letter's case.
    QTest::newRow("/K  a kept lower") << "/K "
                                      << "" << 0 << int('a') << Point << true << int('a');

    // /D  takes digits, slash and dash; a point and letters are refused.
    QTest::newRow("/D  7") << "/D "
                           << "" << 0 << int('7') << Point << true << int('7');
    QTest::newRow("/D  slash") << "/D "
                               << "1" << 0 << int('/') << Point << true << int('/');
    QTest::newRow("/D  dash") << "/D "
                              << "1" << 0 << int('-') << Point << true << int('-');
    QTest::newRow("/D  point") << "/D "
                               << "1" << 0 << int('.') << Point << false << Refused;
    QTest::newRow("/D  a") << "/D "
                           << "" << 0 << int('a') << Point << false << Refused;

    // /EMAIL  takes letters as typed, plus @ and _, but refuses other marks such as !.
    QTest::newRow("/EMAIL  a as typed") << "/EMAIL "
                                        << "" << 0 << int('a') << Point << true << int('a');
    QTest::newRow("/EMAIL  @") << "/EMAIL "
                               << "x" << 0 << int('@') << Point << true << int('@');
    QTest::newRow("/EMAIL  _") << "/EMAIL "
                               << "x" << 0 << int('_') << Point << true << int('_');
    QTest::newRow("/EMAIL  !") << "/EMAIL "
                               << "x" << 0 << int('!') << Point << false << Refused;

    // /TEL  takes blanks and +, and refuses letters.
    QTest::newRow("/TEL  blank") << "/TEL "
                                 << "0" << 0 << int(' ') << Point << true << int(' ');
    QTest::newRow("/TEL  +") << "/TEL "
                             << "" << 0 << int('+') << Point << true << int('+');
    QTest::newRow("/TEL  a") << "/TEL "
                             << "" << 0 << int('a') << Point << false << Refused;
    // /TIME  takes a colon but not a point.
    QTest::newRow("/TIME  colon") << "/TIME "
                                  << "6" << 0 << int(':') << Point << true << int(':');
    QTest::newRow("/TIME  point") << "/TIME "
                                  << "6" << 0 << int('.') << Point << false << Refused;
    // /BTW  refuses a lower-case letter unless /> has turned it upper first.
    QTest::newRow("/BTW  lower refused") << "/BTW "
                                         << "" << 0 << int('b') << Point << false << Refused;
    QTest::newRow("/> /BTW  lower upper") << "/> /BTW "
                                          << "" << 0 << int('b') << Point << true << int('B');
    // /KK  takes a dash but not a letter.
    QTest::newRow("/KK  dash") << "/KK "
                               << "" << 0 << int('-') << Point << true << int('-');
    QTest::newRow("/KK  letter") << "/KK "
                                 << "" << 0 << int('k') << Point << false << Refused;
    // /NP  takes a blank and plain letters but refuses e-acute.
    QTest::newRow("/NP  blank") << "/NP "
                                << "a" << 0 << int(' ') << Point << true << int(' ');
    QTest::newRow("/NP  b") << "/NP "
                            << "a" << 0 << int('b') << Point << true << int('b');
    QTest::newRow("/NP  e-acute") << "/NP "
                                  << "a" << 0 << 0xE9 << Point << false << Refused;
    QTest::newRow("/NC  paren") << "/NC "
                                << "" << 0 << int('(') << Point << true << int('(');
    QTest::newRow("/NC  letter") << "/NC "
                                 << "" << 0 << int('x') << Point << false << Refused;
    // /NS , like /C , refuses a blank, unlike /NP .
    QTest::newRow("/NS  blank") << "/NS "
                                << "a" << 0 << int(' ') << Point << false << Refused;
    QTest::newRow("/NS  letter") << "/NS "
                                 << "a" << 0 << int('x') << Point << true << int('x');
    QTest::newRow("/C  blank") << "/C "
                               << "a" << 0 << int(' ') << Point << false << Refused;
    QTest::newRow("/Q  question") << "/Q "
                                  << "" << 0 << int('?') << Point << true << int('?');
    // Key code 8 is refused under /N  and comes back as 0.
    QTest::newRow("/N  backspace") << "/N "
                                   << "12" << 0 << 8 << Point << false << Refused;

    // A code applies only as a whole: "/NEG " and "/N- " are not "/N ".
    QTest::newRow("/NEG  letter") << "/NEG "
                                  << "" << 0 << int('a') << Point << true << int('a');
    // /N-  refuses a letter yet takes a dash, while /NEG  alone leaves letters free, so neither is
    // read as /N .
    QTest::newRow("/N-  letter") << "/N- "
                                 << "" << 0 << int('a') << Point << false << Refused;
    QTest::newRow("/N-  dash") << "/N- "
                               << "5" << 0 << int('-') << Point << true << int('-');

    // Places after the separator.
    QTest::newRow("/DP2  full, comma") << "/DP2 "
                                       << "3,14" << 0 << int('5') << Comma << false << Refused;
    // A digit typed over the whole text is taken because it replaces the full places; a selection
    // of 2 of the 4 characters is not enough.
    QTest::newRow("/DP2  full, whole selected")
        << "/DP2 "
        << "3,14" << 4 << int('5') << Comma << true << int('5');
    QTest::newRow("/DP2  full, part selected")
        << "/DP2 "
        << "3,14" << 2 << int('5') << Comma << false << Refused;
    // /DP2  counts the places after the separator given: 3,1 has one, so a second is taken.
    QTest::newRow("/DP2  one place") << "/DP2 "
                                     << "3,1" << 0 << int('4') << Comma << true << int('4');
    // With Comma as the separator, the point in 3.14 is not counted as one, so the digit is taken;
    // with Point the same text is full.
    QTest::newRow("/DP2  point is not the separator")
        << "/DP2 "
        << "3.14" << 0 << int('5') << Comma << true << int('5');
    QTest::newRow("/DP2  full, point") << "/DP2 "
                                       << "3.14" << 0 << int('5') << Point << false << Refused;
    QTest::newRow("/DP3  two places") << "/DP3 "
                                      << "3,14" << 0 << int('5') << Comma << true << int('5');
    // Under /N /DP1  with one place already after the comma, a further digit is refused.
    QTest::newRow("/DP1  digit before separator too")
        << "/N /DP1 "
        << "12,5" << 0 << int('9') << Comma << false << Refused;
    // Nine places fill /DP9 , so a tenth digit is refused.
    QTest::newRow("/DP9  nine places")
        << "/DP9 "
        << "0,123456789" << 0 << int('1') << Comma << false << Refused;

    // Decimal numbers.
    QTest::newRow("/S  second comma") << "/S "
                                      << "1,5" << 0 << int(',') << Comma << false << Refused;
    // /S  allows one separator: after a comma neither a second comma nor a point is taken, but
    // digits still are.
    QTest::newRow("/S  point after comma") << "/S "
                                           << "1,5" << 0 << int('.') << Comma << false << Refused;
    QTest::newRow("/S  digit") << "/S "
                               << "1,5" << 0 << int('7') << Comma << true << int('7');
    QTest::newRow("/S  letter") << "/S "
                                << "1" << 0 << int('a') << Comma << false << Refused;
    QTest::newRow("/S  first comma") << "/S "
                                     << "15" << 0 << int(',') << Comma << true << int(',');
    // A comma typed over all three selected characters is taken, as it replaces the comma already
    // there.
    QTest::newRow("/S  comma replacing all") << "/S "
                                             << "1,5" << 3 << int(',') << Comma << true << int(',');
    // A point is taken when the text holds only a point, even though the separator given is the
    // comma.
    QTest::newRow("/S  point when text has only a point")
        << "/S "
        << "1.5" << 0 << int('.') << Comma << true << int('.');
    // Under /S /DP2  a comma on the full text 3,14 is refused.
    QTest::newRow("/S /DP2  comma on full text")
        << "/S /DP2 "
        << "3,14" << 0 << int(',') << Comma << false << Refused;

    // Minus only at the start.
    QTest::newRow("/NEG  minus on empty") << "/NEG "
                                          << "" << 0 << int('-') << Point << true << int('-');
    // A minus is taken only on empty or all-blank text; after a digit it is refused, while further
    // digits pass.
    QTest::newRow("/NEG  minus on blanks") << "/NEG "
                                           << "  " << 0 << int('-') << Point << true << int('-');
    QTest::newRow("/NEG  minus after 5") << "/NEG "
                                         << "5" << 0 << int('-') << Point << false << Refused;
    QTest::newRow("/NEG  digit after 5") << "/NEG "
                                         << "5" << 0 << int('7') << Point << true << int('7');
}

void tst_General::validateKey()
{
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, separator);
    QFETCH(bool, taken);
    QFETCH(int, resultKey);

    // ValidateKey may rewrite the key it is given, as the apostrophe and upper-case rows show, so
    // the key is read back after the call.
    char16_t typed = static_cast<char16_t>(key);
    QCOMPARE(ValidateKey(text, tag, typed, selected, separator), taken);
    QCOMPARE(int(typed), resultKey);
}

void tst_General::nz_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    // A null QString variant, unlike the invalid QVariant below; both count as missing.
    const QVariant nullText{QMetaType(QMetaType::QString)};
    QTest::newRow("null, empty default") << nullText << ""
                                         << "";
    QTest::newRow("null, default") << nullText << "n/a"
                                   << "n/a";
    QTest::newRow("invalid, default") << QVariant() << "n/a"
                                      << "n/a";
    // An empty string and blank-only text also give the default, but text with anything else keeps
    // its blanks, and the number 0 is a value.
    QTest::newRow("empty text") << QVariant(QString()) << "d"
                                << "d";
    QTest::newRow("three blanks") << QVariant(QStringLiteral("   ")) << "d"
                                  << "d";
    QTest::newRow("leading blank kept") << QVariant(QStringLiteral(" Vos")) << "d"
                                        << " Vos";
    QTest::newRow("trailing blanks kept") << QVariant(QStringLiteral("AB12    ")) << ""
                                          << "AB12    ";
    QTest::newRow("number") << QVariant(42) << ""
                            << "42";
    QTest::newRow("zero is a value") << QVariant(0) << "d"
                                     << "0";
}

void tst_General::nz()
{
    QFETCH(QVariant, value);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(Nz(value, defaultValue), expected);
}

void tst_General::toSingle_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("separator");
    QTest::addColumn<float>("expected");

    QTest::newRow("comma") << QVariant(QStringLiteral("33,3333")) << Comma << 33.3333f;
    QTest::newRow("point") << QVariant(QStringLiteral("33.3333")) << Point << 33.3333f;
    QTest::newRow("empty, point") << QVariant(QString()) << Point << 0.0f;
    QTest::newRow("empty, comma") << QVariant(QStringLiteral("")) << Comma << 0.0f;
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << Comma << 0.0f;
    QTest::newRow("separator alone, comma") << QVariant(QStringLiteral(",")) << Comma << 0.0f;
    QTest::newRow("separator alone, point") << QVariant(QStringLiteral(".")) << Point << 0.0f;
    // A separator code that is neither the comma nor the point gives 0, even for well-formed text.
    QTest::newRow("other separator") << QVariant(QStringLiteral("33.3333")) << 59 << 0.0f;
    // With Point the number is read from the leading characters and stops at the first that does
    // not fit: 12.5kg gives 12.5 and 33,3333 gives 33.
    QTest::newRow("point: leading digits") << QVariant(QStringLiteral("12.5kg")) << Point << 12.5f;
    QTest::newRow("point: comma ends it") << QVariant(QStringLiteral("33,3333")) << Point << 33.0f;
    QTest::newRow("point: blanks and sign") << QVariant(QStringLiteral("  -1.5")) << Point << -1.5f;
    QTest::newRow("point: no digits") << QVariant(QStringLiteral("abc")) << Point << 0.0f;
    // An exponent is read: 1.5E2 gives 150.
    QTest::newRow("point: exponent") << QVariant(QStringLiteral("1.5E2")) << Point << 150.0f;
    // With Comma, a point is taken as a thousands mark: 1.234,5 gives 1234.5.
    QTest::newRow("comma: thousands") << QVariant(QStringLiteral("1.234,5")) << Comma << 1234.5f;
    QTest::newRow("comma: negative") << QVariant(QStringLiteral("-0,5")) << Comma << -0.5f;
    QTest::newRow("comma: not a number") << QVariant(QStringLiteral("abc")) << Comma << 0.0f;
    QTest::newRow("comma: trailing text") << QVariant(QStringLiteral("12,5 km")) << Comma << 12.5f;
    // A value that is already a number converts as it is, whatever the separator.
    QTest::newRow("number value") << QVariant(100) << Point << 100.0f;
}

void tst_General::toSingle()
{
    QFETCH(QVariant, value);
    QFETCH(int, separator);
    QFETCH(float, expected);
    QCOMPARE(ToSingle(value, separator), expected);
}

void tst_General::decimalSeparator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("expected");

    // C and US English give Point; the Dutch, German and French locales give Comma.
    QTest::newRow("C") << QLocale::c() << Point;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << Point;
    QTest::newRow("nl_NL") << QLocale(QLocale::Dutch, QLocale::Netherlands) << Comma;
    QTest::newRow("nl_BE") << QLocale(QLocale::Dutch, QLocale::Belgium) << Comma;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << Comma;
    QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << Comma;
}

void tst_General::decimalSeparator()
{
    QFETCH(QLocale, locale);
    QFETCH(int, expected);
    QCOMPARE(decimalSeparatorOf(locale), expected);
    // The system variant reads the system's settings, whatever they are here.
    QCOMPARE(systemDecimalSeparator(), decimalSeparatorOf(QLocale::system()));
}

// A test runner without a window system, since none of these helpers needs one.
QTEST_GUILESS_MAIN(tst_General)
#include "tst_general.moc"
