/*
 * Tests the windows-1252 text helpers: fixed-width fields that are padded with spaces or cut to a
 * byte width, counted texts with a two-byte little-endian length before the bytes, and plain
 * decoding and encoding. Letters the code page lacks become one substitute byte each, so widths
 * and counts stay in bytes. The counted-text reader takes an offset by reference and must advance
 * it past exactly one text, and on short or out-of-range input it must fail without touching
 * either the offset or the output.
 */
#include "text8bit.h"

#include <QTest>

using namespace zpv;

class TestText8Bit : public QObject
{
    Q_OBJECT

private slots:
    void fixedFields_data();
    void fixedFields();
    void countedTexts_data();
    void countedTexts();
    void everyByteRoundTrips();
    void countedCutAtLimit();
    void truncatedCountedText_data();
    void truncatedCountedText();
};

void TestText8Bit::fixedFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("padded") << "12345" << 8 << QByteArray("12345   ");
    QTest::newRow("exact") << "BE123456" << 8 << QByteArray("BE123456");
    QTest::newRow("cut") << "BE1234567" << 8 << QByteArray("BE123456");
    QTest::newRow("empty") << "" << 4 << QByteArray("    ");
    QTest::newRow("euro and e acute") << "\u20ACé" << 4 << QByteArray("\x80\xE9  ", 4);
    // The width is counted in bytes and é takes one, so "Quiévrain" cut to 5 keeps "Quiév".
    QTest::newRow("cut after 8-bit") << "Quiévrain" << 5 << QByteArray("Qui\xE9v", 5);
    // Letters windows-1252 lacks become one substitute byte each; the
    // field keeps its width in bytes.
    QTest::newRow("not in the code page") << "Łódź" << 6
                                          << QByteArray("\x1A\xF3"
                                                        "d\x1A  ",
                                                        6);
    // A character outside the BMP is two UTF-16 units in QString but still becomes one substitute
    // byte, which leaves room for "x" and one pad space in width 3.
    QTest::newRow("outside the BMP") << "\U0001F426x" << 3 << QByteArray("\x1Ax ", 3);
    QTest::newRow("width 0") << "abc" << 0 << QByteArray();
}

void TestText8Bit::fixedFields()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeFixed1252(text, width), bytes);
    // appendFixed1252 must add exactly the bytes encodeFixed1252 gives, leaving the existing "pre"
    // untouched.
    QByteArray out("pre");
    appendFixed1252(out, text, width);
    QCOMPARE(out, QByteArray("pre") + bytes);
}

void TestText8Bit::countedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Even an empty text writes its count, two zero bytes.
    QTest::newRow("empty") << "" << QByteArray("\x00\x00", 2);
    QTest::newRow("ascii") << "06:00"
                           << QByteArray("\x05\x00"
                                         "06:00",
                                         7);
    // The count is in bytes: euro, space and é make 3.
    QTest::newRow("8-bit") << "€ é" << QByteArray("\x03\x00\x80\x20\xE9", 5);
}

void TestText8Bit::countedTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeCounted1252(text), bytes);

    // Bytes around the text make the reader start at `offset` and stop at the count; for the
    // "ascii" row, offset goes from 2 to 2 + 7 = 9, leaving "z" unread.
    const QByteArray stored = QByteArray("ab") + bytes + "z";
    qsizetype offset = 2;
    QString read;
    QVERIFY(readCounted1252(stored, offset, read));
    QCOMPARE(read, text);
    QCOMPARE(offset, 2 + bytes.size());
}

void TestText8Bit::everyByteRoundTrips()
{
    // Every byte that windows-1252 defines decodes and encodes back to itself.
    const QList<int> undefined{0x81, 0x8D, 0x8F, 0x90, 0x9D};
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (!undefined.contains(b))
            all.append(static_cast<char>(b));
    const QString text = decode1252(all);
    // One character per byte; none of the skipped bytes lies below 0x81, so index 0x80 still holds
    // byte 0x80, which must decode to the euro sign.
    QCOMPARE(text.size(), all.size());
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(encode1252(text), all);
}

void TestText8Bit::countedCutAtLimit()
{
    // 70000 characters is more than a two-byte count can hold, so the encoder cuts the text at
    // MaxCountedTextBytes and writes the count as its largest value, two 0xFF bytes.
    const QString longText(70000, QLatin1Char('x'));
    const QByteArray bytes = encodeCounted1252(longText);
    QCOMPARE(bytes.size(), 2 + MaxCountedTextBytes);
    QCOMPARE(bytes.left(2), QByteArray("\xFF\xFF"));
    qsizetype offset = 0;
    QString read;
    QVERIFY(readCounted1252(bytes, offset, read));
    QCOMPARE(read, longText.left(MaxCountedTextBytes));
}

void TestText8Bit::truncatedCountedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");

    // Each row leaves the reader short: no count, half a count, fewer text bytes than counted, an
    // offset at or past the end, or a count of 65535 with nothing after it.
    QTest::newRow("nothing") << QByteArray() << qsizetype(0);
    QTest::newRow("half a count") << QByteArray("\x05", 1) << qsizetype(0);
    QTest::newRow("text short") << QByteArray("\x05\x00"
                                              "06:0",
                                              6)
                                << qsizetype(0);
    QTest::newRow("offset at end") << QByteArray("\x00\x00", 2) << qsizetype(2);
    QTest::newRow("offset past end") << QByteArray("\x00\x00", 2) << qsizetype(9);
    QTest::newRow("count 65535, no text") << QByteArray("\xFF\xFF", 2) << qsizetype(0);
}

void TestText8Bit::truncatedCountedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    const qsizetype before = offset;
    // A sentinel value shows that a failed read leaves the output as it was.
    QString read = QStringLiteral("unchanged");
    QVERIFY(!readCounted1252(bytes, offset, read));
    QCOMPARE(offset, before);
    QCOMPARE(read, QStringLiteral("unchanged"));
}

QTEST_GUILESS_MAIN(TestText8Bit)
#include "tst_text8bit.moc"
