/*
 * Renders cmdMM buttons to images and checks chosen pixels against ForeColor, ShadowColor and
 * BackColor, so each figure, caption, picture and hover look can be traced to exact coordinates.
 * Data-driven slots pair a _data table with a test that builds a fresh button, applies the row's
 * settings, resizes, and then renders once through renderControl. The last few slots skip the
 * button and draw straight on a GdiDc, pinning the primitives the figures rest on: end-point
 * rules, dash patterns, outline extents, NOTXOR drawing and half-to-even rounding.
 */
#include "knobbytesthelpers.h"

#include <QCursor>
#include <QMouseEvent>
#include <QtTest>

// Drawing of the button: figures, captions, pictures and the primitives
// underneath, checked pixel by pixel.
class tst_KnobbyDrawing : public QObject
{
    Q_OBJECT

private slots:
    void figurePixels_data();
    void figurePixels();
    void newControlCaptionSitsBottomCentre();
    void captionShadow_data();
    void captionShadow();
    void rotationOutsideRangeDrawsAtOrigin();
    void flatButtonShowsFigureOnlyUnderTheMouse();
    void hoverPicture_data();
    void hoverPicture();
    void pictureByStateAndAlignment_data();
    void pictureByStateAndAlignment();
    void linesLeaveOutTheirEndPoint();
    void cosmeticDashPatterns_data();
    void cosmeticDashPatterns();
    void outlinesKeepInsideRightAndBottom();
    void notXorOutlineTwiceRestores_data();
    void notXorOutlineTwiceRestores();
    void roundingHalvesToEven();
};

// Expectations read "x,y=C" with C one of F (ForeColor), S (ShadowColor), K (back colour).
void tst_KnobbyDrawing::figurePixels_data()
{
    // Property names and values, applied through setProperty, so each key must name a real
    // property or the row fails.
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QSize>("size");
    // False stands for the designer, where a flat button still shows its figure; true is run time,
    // where it shows only under the mouse.
    QTest::addColumn<bool>("userMode");
    // Space-separated "x,y=C" items; an empty string checks no pixel at all.
    QTest::addColumn<QString>("expected");

    // A default button in the designer: corners 0,29 and 79,0 go to ForeColor, 0,0 to ShadowColor.
    QTest::newRow("new control: raised box") << QVariantMap{} << QSize(80, 30) << false
                                             << "10,0=S 0,10=S 10,29=F 79,10=F 10,1=K 1,10=K "
                                                "78,10=K 10,28=K 0,29=F 79,0=F 0,0=S";
    // With LineWidth 2 each edge is two pixels deep, so the third pixel in (x or y of 2, or 37 on
    // the right) is back colour again.
    QTest::newRow("OutSet3D W=2: two light lines top-left, two dark bottom-right")
        << QVariantMap{{"Appearance", 0}, {"LineWidth", 2}} << QSize(40, 20) << true
        << "5,0=S 5,1=S 5,2=K 0,5=S 1,5=S 2,5=K 5,19=F 5,18=F 5,17=K 39,5=F 38,5=F 37,5=K "
           "0,19=F 39,0=F 1,1=S 38,18=F";
    QTest::newRow("Inset3D W=2 is OutSet3D with the colours exchanged")
        << QVariantMap{{"Appearance", 0}, {"LineWidth", 2}, {"Figure", 8}} << QSize(40, 20) << true
        << "5,0=F 5,1=F 5,2=K 0,5=F 1,5=F 5,19=S 5,18=S 39,5=S 38,5=S 37,5=K";
    // Outer bevel at 0 and 19; after InOutDistance 2 of gap, the inner pair sits at 2..3 and
    // 15..16, with the colours on the opposite sides to the outer bevel.
    QTest::newRow("InOut_Outset W=1 D=2 IW=1: outer bevel, two inner lines opposite")
        << QVariantMap{{"Appearance", 0}, {"Figure", 11}, {"InOutDistance", 2}} << QSize(40, 20)
        << true
        << "10,0=S 10,1=K 10,2=F 10,3=F 10,4=K 0,10=S 1,10=K 2,10=F 3,10=F 4,10=K "
           "10,18=F 10,17=K 10,16=S 10,15=S 10,14=K 10,19=K "
           "39,10=F 38,10=K 37,10=S 36,10=S 35,10=K";
    // The outer bevel is absent (pixel 0 on each edge is back colour), but the inner lines at 1..2
    // are drawn.
    QTest::newRow("InOut_Inset W=0 still draws its inner frame")
        << QVariantMap{{"Appearance", 0}, {"Figure", 10}, {"LineWidth", 0}, {"InOutDistance", 2}}
        << QSize(40, 20) << true << "10,0=K 0,10=K 10,1=S 10,2=S 10,3=K 1,10=S 2,10=S";
    QTest::newRow("OutSet3D W=0 draws nothing")
        << QVariantMap{{"Appearance", 0}, {"LineWidth", 0}} << QSize(40, 20) << true
        << "10,0=K 0,10=K 10,19=K 39,10=K";
    // B is 20, so the ForeColor line runs on y = 10 from x = 1 to 39, and x = 0 is left out as the
    // line's end point; the shadow runs one row lower at y = 11.
    QTest::newRow("Lijn3DHorizontaal: F at B/2, S one width below, end point left out")
        << QVariantMap{{"Appearance", 0}, {"Figure", 1}} << QSize(40, 20) << true
        << "1,10=F 39,10=F 0,10=K 1,11=S 20,11=S 20,9=K 20,12=K";
    QTest::newRow("Lijn3DVerticaal: Rt/2 rounds halves to even, 20.5 to 20 and 21.5 to 22")
        << QVariantMap{{"Appearance", 0}, {"Figure", 2}} << QSize(40, 20) << true
        << "20,0=F 20,19=F 22,5=S 21,5=K 19,5=K 23,5=K";
    QTest::newRow("Diagonaal3DNaarOnder")
        << QVariantMap{{"Appearance", 0}, {"Figure", 3}} << QSize(20, 20) << true
        << "0,0=F 1,1=F 0,1=S 1,2=S 1,0=K";
    QTest::newRow("Box3D W=1: pen W+2 in F, pen W in S on it")
        << QVariantMap{{"Appearance", 0}, {"Figure", 5}} << QSize(40, 20) << true
        << "20,0=F 20,1=S 20,2=F 20,3=K 0,10=F 1,10=S 2,10=F 3,10=K";
    // Figure 0 leaves every checked pixel in back colour, corners included.
    QTest::newRow("Geen draws nothing") << QVariantMap{{"Appearance", 0}, {"Figure", 0}}
                                        << QSize(40, 20) << true << "0,0=K 10,0=K 39,19=K";
    // Figure 12 is past the last figure and is drawn as nothing, not clamped.
    QTest::newRow("figure out of range draws nothing")
        << QVariantMap{{"Appearance", 0}, {"Figure", 12}} << QSize(40, 20) << true
        << "0,0=K 10,0=K 39,19=K";
    QTest::newRow("flat button at run time, mouse away: nothing")
        << QVariantMap{} << QSize(80, 30) << true << "10,0=K 0,10=K 10,29=K 79,10=K";
    QTest::newRow("flat button in the designer: figure drawn")
        << QVariantMap{} << QSize(80, 30) << false << "10,0=S 0,10=S 10,29=F 79,10=F";
    // No pixel is checked; the row only shows that rendering with a huge pen width comes back.
    QTest::newRow("huge LineWidth returns")
        << QVariantMap{{"Appearance", 0}, {"LineWidth", 100000000}} << QSize(40, 20) << true << "";
}

void tst_KnobbyDrawing::figurePixels()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QSize, size);
    QFETCH(bool, userMode);
    QFETCH(QString, expected);

    // A fresh button per row, so nothing from an earlier row carries over.
    cmdMM button;
    // An empty caption keeps text off the pixels being checked.
    button.setCaption(QString());
    button.setAmbientUserMode(userMode);
    button.setForeColor(0x000000FF);   // red
    button.setShadowColor(0x00FF0000); // blue
    button.setBackColor(0x0000FF00);   // green
    // QVERIFY2 names the failing key, because setProperty returns false for an unknown property.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        QVERIFY2(button.setProperty(it.key().toLatin1(), it.value()), qPrintable(it.key()));
    button.resize(size);
    // The whole control is rendered once; every expectation reads from this one image.
    const QImage image = renderControl(button);

    // Expected colours come through rgbOf, so they are mapped through the palette the same way the
    // button maps them.
    const QHash<QChar, QRgb> colours{{'F', rgbOf(button.ForeColor(), button)},
                                     {'S', rgbOf(button.ShadowColor(), button)},
                                     {'K', rgbOf(button.BackColor(), button)}};
    // SkipEmptyParts keeps doubled or trailing spaces from making empty items, and lets an empty
    // expectation check nothing.
    for (const QString &item : expected.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split('=');
        const QStringList xy = parts.at(0).split(',');
        const int x = xy.at(0).toInt();
        const int y = xy.at(1).toInt();
        // An unknown letter yields 0 from the hash; pixelAt always sets the alpha byte, so such an
        // item can never match and fails.
        const QRgb want = colours.value(parts.at(1).at(0));
        // The message prints both colours as six hex digits with alpha masked off, for example
        // "0000ff" for red.
        QVERIFY2(pixelAt(image, x, y) == want,
                 qPrintable(QStringLiteral("pixel %1: got %2, want %3")
                                .arg(item)
                                .arg(pixelAt(image, x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
    }
}

// No size or caption is set here, so this checks a new control's own defaults in the designer.
void tst_KnobbyDrawing::newControlCaptionSitsBottomCentre()
{
    cmdMM button;
    button.setAmbientUserMode(false);
    button.resize(120, 60);
    // A new control carries the caption "Caption" by default.
    QCOMPARE(button.Caption(), QStringLiteral("Caption"));
    // Black like the figure's dark edges otherwise; red tells the text apart.
    button.setFontForeColor(0x000000FF);
    // FontForeColor is red, so boundsOf finds only the text's pixels.
    const QImage image = renderControl(button);
    const QRect text = boundsOf(image, rgbOf(button.FontForeColor(), button));
    QVERIFY(text.isValid());
    // Inset rectangle is 8..112 by 3..56: bottom row of text near 56, centred on 60.
    QVERIFY2(text.bottom() <= 56 && text.bottom() >= 46,
             qPrintable(QString::number(text.bottom())));
    // The text's top must lie in the lower half of the 60-pixel height, not merely end near the
    // bottom.
    QVERIFY(text.top() > 30);
    // Centre within 3 pixels of x = 60, half of the 120 width.
    QVERIFY2(qAbs(text.center().x() - 60) <= 3, qPrintable(QString::number(text.center().x())));
}

void tst_KnobbyDrawing::captionShadow_data()
{
    QTest::addColumn<int>("font3D");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("dx"); // where the shadow sits relative to the text

    // Font3D 1 with distance 1: the shadow starts one pixel up and left of the text.
    QTest::newRow("raised, 1: shadow up and left") << 1 << 1 << -1;
    QTest::newRow("raised, 2") << 1 << 2 << -2;
    QTest::newRow("sunken, 1: shadow down and right") << 2 << 1 << 1;
    // Font3D 0 draws no shadow, whatever the distance.
    QTest::newRow("no 3D: no shadow") << 0 << 1 << 0;
}

void tst_KnobbyDrawing::captionShadow()
{
    QFETCH(int, font3D);
    QFETCH(int, distance);
    QFETCH(int, dx);

    cmdMM button;
    // No figure and a white back, so only text and shadow pixels are red or blue.
    button.setFigure(cmdMM::eFigure::Geen);
    button.setBackColor(0x00FFFFFF);
    button.setFontForeColor(0x000000FF);
    button.setFontShadowColor(0x00FF0000);
    button.setFontSize(16);
    // "HIL" is all straight strokes, so the text and shadow bounding boxes are exact offsets of
    // each other.
    button.setCaption(QStringLiteral("HIL"));
    button.setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
    button.setFont3D(cmdMM::eFont3D(font3D));
    button.setFont3DDistance(distance);
    button.resize(100, 50);
    const QImage image = renderControl(button);

    // Red text and blue shadow are found by colour; where the text covers the shadow, those pixels
    // count only as text.
    const QRect text = boundsOf(image, rgbOf(0x000000FF, button));
    const QRect shadow = boundsOf(image, rgbOf(0x00FF0000, button));
    QVERIFY(text.isValid());
    // The no-shadow row returns after confirming no blue pixel at all.
    if (dx == 0) {
        QVERIFY(!shadow.isValid());
        return;
    }
    QVERIFY(shadow.isValid());
    // The text covers the shadow except on the side it is offset to.
    if (dx < 0)
        QCOMPARE(shadow.topLeft(), text.topLeft() + QPoint(dx, dx));
    else
        QCOMPARE(shadow.bottomRight(), text.bottomRight() + QPoint(dx, dx));
}

// A rotation outside 0..360 ignores RotMinX and puts the text at the control's origin.
void tst_KnobbyDrawing::rotationOutsideRangeDrawsAtOrigin()
{
    cmdMM button;
    button.setFigure(cmdMM::eFigure::Geen);
    button.setBackColor(0x00FFFFFF);
    button.setFontForeColor(0x000000FF);
    button.setFontSize(14);
    button.setCaption(QStringLiteral("WWWWWW"));
    button.setFontAlignment(cmdMM::eTextAlignment::Rotatie);
    // 400 lies outside 0..360, so the 30 given to RotMinX must have no effect.
    button.setRotDegree(400);
    button.setRotMinX(30); // offsets apply only inside 0..360
    button.resize(120, 80);
    const QImage image = renderControl(button);

    // The same text put at (0, 0) with that escapement, straight on a device context.
    QImage expected(button.size(), QImage::Format_RGB32);
    // The reference image is built by hand on the same size and back colour as the button.
    expected.fill(colorFromRef(0x00FFFFFF));
    GdiDc dc(&expected);
    dc.selectFont(button.Font());
    dc.setTextColor(0x000000FF);
    dc.setBkMode(GdiDc::TRANSPARENT);
    // Points to pixels at the image's vertical DPI, rounded half to even: 14 pt at 96 dpi is
    // 18.67, so 19.
    const int h = ApiDecs::nearest(button.FontSize() * expected.logicalDpiY() / 72.0);
    // 4000 is the button's 400 degrees times ten.
    dc.textOut(0, 0, button.Caption(), 4000, h);
    // The whole images must match, so both the position and the escapement are the button's own.
    QCOMPARE(image, expected);
    const QRect text = boundsOf(image, rgbOf(0x000000FF, button));
    QVERIFY(text.isValid());
    // Left below 8 and top below 3 put the text outside the inset corner the other alignments use,
    // so it really starts at the origin.
    QVERIFY(text.left() < 8 && text.top() < 3);
}

// The flat look draws its figure only while the mouse is over the control, and drops it once the
// mouse leaves.
void tst_KnobbyDrawing::flatButtonShowsFigureOnlyUnderTheMouse()
{
    cmdMM button;
    button.setCaption(QString());
    button.setForeColor(0x000000FF);
    button.setShadowColor(0x00FF0000);
    button.setBackColor(0x0000FF00);
    button.resize(60, 30);
    button.move(0, 0);
    // Parks the cursor far from the 60x30 control first.
    QCursor::setPos(300, 300);
    // Some platforms ignore QCursor::setPos; skipping there keeps the hover checks from failing
    // for that reason alone.
    if (QCursor::pos() != QPoint(300, 300))
        QSKIP("this platform does not move the cursor");
    // Mouse away: the top edge shows back colour, so no figure is drawn.
    QCOMPARE(pixelAt(renderControl(button), 10, 0), rgbOf(button.BackColor(), button));

    QCursor::setPos(button.mapToGlobal(QPoint(5, 5)));
    // The move event starts the hover timer; the cursor position, not the event, then decides when
    // isMouseOver becomes true.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &move);
    // A 125 ms interval shows the hover timer is running.
    QCOMPARE(button.hoverInterval(), 125);
    // QTRY polls while the event loop runs, so the timer can fire and set the mouse-over state.
    QTRY_VERIFY_WITH_TIMEOUT(button.isMouseOver(), 1000);
    const QImage over = renderControl(button);
    QCOMPARE(pixelAt(over, 10, 0), rgbOf(button.ShadowColor(), button));
    QCOMPARE(pixelAt(over, 10, 29), rgbOf(button.ForeColor(), button));

    QCursor::setPos(300, 300);
    QTRY_VERIFY_WITH_TIMEOUT(!button.isMouseOver(), 1000);
    // The interval drops to 0 once the mouse has left, so the timer is no longer running.
    QTRY_COMPARE_WITH_TIMEOUT(button.hoverInterval(), 0, 1000);
    QCOMPARE(pixelAt(renderControl(button), 10, 0), rgbOf(button.BackColor(), button));
}

void tst_KnobbyDrawing::hoverPicture_data()
{
    QTest::addColumn<bool>("withMovePicture");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QRgb>("shown");
    // Over the button and not pressed: the green move picture replaces the red one.
    QTest::newRow("hover picture while over") << true << false << qRgb(0, 255, 0);
    QTest::newRow("no hover picture: normal one stays") << false << false << qRgb(255, 0, 0);
    // A pressed button shows its normal picture even while the mouse is over it.
    QTest::newRow("pressed: normal picture") << true << true << qRgb(255, 0, 0);
}

void tst_KnobbyDrawing::hoverPicture()
{
    QFETCH(bool, withMovePicture);
    QFETCH(bool, value);
    QFETCH(QRgb, shown);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    cmdMM button;
    button.setCaption(QString());
    button.resize(60, 30);
    // Centred, so (30, 15), the middle of 60x30, lies inside the 8x8 picture.
    button.setPictureAlignment(cmdMM::eAlignment::MiddenMidden);
    button.setPictureGrey(KnobbyPicture::bitmap(red));
    if (withMovePicture)
        button.setPictureMove(KnobbyPicture::bitmap(green));
    button.setValue(value);
    QCursor::setPos(button.mapToGlobal(QPoint(5, 5)));
    if (QCursor::pos() != button.mapToGlobal(QPoint(5, 5)))
        QSKIP("this platform does not move the cursor");
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &move);
    QTRY_VERIFY_WITH_TIMEOUT(button.isMouseOver(), 1000);
    // The ORed alpha byte makes qRgb values compare equal with pixelAt's result.
    QCOMPARE(pixelAt(renderControl(button), 30, 15), shown | 0xFF000000u);
    QCursor::setPos(400, 400);
    QTRY_VERIFY_WITH_TIMEOUT(!button.isMouseOver(), 1000);
    // After the mouse leaves, every row shows the red normal picture again.
    QCOMPARE(pixelAt(renderControl(button), 30, 15), qRgb(255, 0, 0) | 0xFF000000u);
}

void tst_KnobbyDrawing::pictureByStateAndAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("kind"); // 1 bitmap, 2 metafile
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("topLeft"); // of the red picture; (-1,-1) for none

    // Rt = 101, B = 60, W = 1, picture 10 x 8: m = 4.
    QTest::newRow("0 top left") << 0 << 1 << true << QPoint(4, 4);
    // Only the top-centre alignment uses W + 2 = 3 from the top instead of m = 4.
    QTest::newRow("1 top centre: margin W+2") << 1 << 1 << true << QPoint(46, 3);
    QTest::newRow("2 top right") << 2 << 1 << true << QPoint(87, 4);
    QTest::newRow("3 middle left") << 3 << 1 << true << QPoint(4, 26);
    QTest::newRow("4 centre") << 4 << 1 << true << QPoint(46, 26);
    QTest::newRow("5 middle right") << 5 << 1 << true << QPoint(87, 26);
    QTest::newRow("6 bottom left") << 6 << 1 << true << QPoint(4, 48);
    QTest::newRow("7 bottom centre") << 7 << 1 << true << QPoint(46, 48);
    QTest::newRow("8 bottom right") << 8 << 1 << true << QPoint(87, 48);
    // Alignment 9 is past the last value and falls back to the origin.
    QTest::newRow("out of range: origin") << 9 << 1 << true << QPoint(0, 0);
    // A metafile picture leaves no red pixel anywhere.
    QTest::newRow("metafile: not drawn") << 4 << 2 << true << QPoint(-1, -1);
    // Disabled: the red picture is gone and the blue disabled one is checked instead.
    QTest::newRow("disabled: the disabled picture") << 4 << 1 << false << QPoint(-1, -1);
}

void tst_KnobbyDrawing::pictureByStateAndAlignment()
{
    QFETCH(int, alignment);
    QFETCH(int, kind);
    QFETCH(bool, enabled);
    QFETCH(QPoint, topLeft);

    QImage red(10, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QImage blue(10, 8, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    cmdMM button;
    button.setFigure(cmdMM::eFigure::Geen);
    button.setCaption(QString());
    button.setBackColor(0x00FFFFFF);
    // Kind 1 wraps the red image as a bitmap, any other kind as a metafile.
    button.setPictureGrey(kind == 1 ? KnobbyPicture::bitmap(red) : KnobbyPicture::metafile(red));
    button.setPictureDisabled(KnobbyPicture::bitmap(blue));
    button.setPictureAlignment(cmdMM::eAlignment(alignment));
    button.setEnabled(enabled);
    button.resize(100, 60);
    const QImage image = renderControl(button);
    // The exact red bounding box gives both the position and the size of the picture.
    const QRect found = boundsOf(image, qRgb(255, 0, 0));
    if (topLeft == QPoint(-1, -1)) {
        QVERIFY(!found.isValid());
        // Only the disabled row checks the blue picture, which must come out at its full 10 x 8.
        if (!enabled)
            QCOMPARE(boundsOf(image, qRgb(0, 0, 255)).size(), QSize(10, 8));
        return;
    }
    QCOMPARE(found, QRect(topLeft, QSize(10, 8)));
}

namespace {
// One character per pixel from from to to inclusive: '#' for pure black (alpha ignored), '.' for
// any other colour.
QString rowOf(const QImage &image, int y, int from, int to)
{
    QString row;
    for (int x = from; x <= to; ++x)
        row += (pixelAt(image, x, y) & 0xFFFFFF) == 0 ? QLatin1Char('#') : QLatin1Char('.');
    return row;
}
} // namespace

// Every line covers its start pixel but leaves out its end pixel, in whichever direction it is
// drawn.
void tst_KnobbyDrawing::linesLeaveOutTheirEndPoint()
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    GdiDc dc(&image);
    dc.selectPen(GdiDc::PS_SOLID, 1, 0);
    // x 0..4 on row 0; (5, 0) is the end point and stays white.
    dc.line(0, 0, 5, 0);
    // Drawn right to left, so (5, 2) is covered and (0, 2) is left out.
    dc.line(5, 2, 0, 2);
    // The diagonal covers (0,4) to (3,7); its end point (4,8) is left out, so row 8 stays empty.
    dc.line(0, 4, 4, 8);
    QCOMPARE(rowOf(image, 0, 0, 6), QStringLiteral("#####.."));
    QCOMPARE(rowOf(image, 2, 0, 6), QStringLiteral(".#####."));
    QCOMPARE(rowOf(image, 7, 0, 6), QStringLiteral("...#..."));
    QCOMPARE(rowOf(image, 8, 0, 6), QStringLiteral("......."));
}

void tst_KnobbyDrawing::cosmeticDashPatterns_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("row");

    // Every expected row is 40 characters, one per pixel from x = 0 to 39.
    QTest::newRow("solid") << 0 << QString(40, '#');
    // 18 on, 6 off, then the next 18-pixel dash is cut at 16 where the 40-pixel line ends.
    QTest::newRow("dash 18/6") << 1 << QString(18, '#') + QString(6, '.') + QString(16, '#');
    QTest::newRow("dot 3/3") << 2 << QStringLiteral("###...###...###...###...###...###...###.");
    QTest::newRow("dash-dot 9-6-3-6")
        << 3 << QStringLiteral("#########......###......#########......#");
    QTest::newRow("dash-dot-dot 9-3-3-3-3-3")
        << 4 << QStringLiteral("#########...###...###...#########...###.");
    // Style -1 selects PS_DASH at width 2; pens wider than 1 draw solid, so the dash style has no
    // effect.
    QTest::newRow("wide pens are solid") << -1 << QString(40, '#');
}

void tst_KnobbyDrawing::cosmeticDashPatterns()
{
    QFETCH(int, style);
    QFETCH(QString, row);
    // 44 wide leaves room past x = 40, the line's left-out end point.
    QImage image(44, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    GdiDc dc(&image);
    if (style < 0)
        dc.selectPen(GdiDc::PS_DASH, 2, 0);
    else
        dc.selectPen(style, 1, 0);
    // The 0..40 line covers 0..39, matching the 40-character row.
    dc.line(0, 2, 40, 2);
    QCOMPARE(rowOf(image, 2, 0, 39), row);
}

void tst_KnobbyDrawing::outlinesKeepInsideRightAndBottom()
{
    // Rectangle, ellipse and rounded rectangle each get the same bounds check on a freshly filled
    // image and device context.
    QImage image(20, 20, QImage::Format_RGB32);
    for (int shape = 0; shape < 3; ++shape) {
        image.fill(Qt::white);
        GdiDc dc(&image);
        dc.selectPen(GdiDc::PS_SOLID, 1, 0);
        if (shape == 0)
            dc.rectangle(2, 3, 12, 9);
        else if (shape == 1)
            dc.ellipse(2, 3, 12, 9);
        else
            dc.roundRect(2, 3, 12, 9, 4, 4);
        // With corners (2,3) and (12,9) each outline covers x 2..11 and y 3..8: the right and
        // bottom coordinates are left out.
        QCOMPARE(boundsOf(image, qRgb(0, 0, 0)), QRect(QPoint(2, 3), QPoint(11, 8)));
    }
}

void tst_KnobbyDrawing::notXorOutlineTwiceRestores_data()
{
    QTest::addColumn<int>("figure");
    // The values are figure numbers passed on to DrawFocusOutline.
    QTest::newRow("rectangle") << 9;
    QTest::newRow("round rectangle") << 6;
    QTest::newRow("ellipse") << 7;
}

void tst_KnobbyDrawing::notXorOutlineTwiceRestores()
{
    QFETCH(int, figure);
    QImage image(60, 30, QImage::Format_RGB32);
    // An uneven colour, so an inverted pixel can never be mistaken for the original.
    image.fill(QColor(12, 200, 99));
    const QImage before = image.copy();
    GdiDc dc(&image);
    // NOTXOR drawing makes a second identical pass restore every pixel, which the end of this test
    // relies on.
    dc.setRop2(GdiDc::R2_NOTXORPEN);
    ApiDecs::DrawFocusOutline(dc, {1, 1, 59, 29}, figure, 0, 10, QPalette());
    // The first pass must change something, or the restore check below would pass trivially.
    QVERIFY(image != before);
    // Every changed pixel is the inverse of what was there: drawn once only.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != before.pixel(x, y))
                QCOMPARE(image.pixel(x, y) & 0xFFFFFF, ~before.pixel(x, y) & 0xFFFFFF);
    // For the rectangle, the corner at (2, 2) is where two sides meet; had it been drawn twice it
    // would be back to its old colour.
    if (figure == 9)
        QCOMPARE(image.pixel(2, 2) & 0xFFFFFF, ~before.pixel(2, 2) & 0xFFFFFF);
    ApiDecs::DrawFocusOutline(dc, {1, 1, 59, 29}, figure, 0, 10, QPalette());
    // The second identical pass must give back the starting image exactly.
    QCOMPARE(image, before);
}

void tst_KnobbyDrawing::roundingHalvesToEven()
{
    // Exact halves go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2, -1.5 to -2; other
    // values round to nearest.
    QCOMPARE(ApiDecs::nearest(0.5), 0);
    QCOMPARE(ApiDecs::nearest(1.5), 2);
    QCOMPARE(ApiDecs::nearest(2.5), 2);
    QCOMPARE(ApiDecs::nearest(-1.5), -2);
    QCOMPARE(ApiDecs::nearest(2.4), 2);
    QCOMPARE(ApiDecs::nearest(2.6), 3);
}

QTEST_MAIN(tst_KnobbyDrawing)
#include "tst_knobbydrawing.moc"
