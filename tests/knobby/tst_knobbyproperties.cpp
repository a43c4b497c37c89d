/*
 * Tests the cmdMM control's Qt properties and how it stores them in a MemoryPropertyBag. They
 * check the declared interface through the meta-object, and the bag's case-insensitive names and
 * default-dropping writes. They then check what save writes for a fresh control and for a fully
 * changed one, and that a load of that output reproduces every writable property. Separate cases
 * cover how load resolves font entries and a missing Enabled, the InOutDistance range, which
 * setters emit PropertyChanged and raise redrawRequests, tool tip padding, terminate and the hover
 * interval.
 */
#include "knobbytesthelpers.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

// Properties of the button: values of a new control, the store round trip,
// the order and defaults of loading and saving, and the setters' effects.
class tst_KnobbyProperties : public QObject
{
    Q_OBJECT

private slots:
    void identityAndInterface();
    void storeComparesNamesWithoutCase();
    void newControlSavesOnlyWhatDiffers();
    void roundTripThroughStore();
    void saveOrder();
    void singleFontEntriesOverrideFontObject();
    void missingEnabledLeavesControlDisabled_data();
    void missingEnabledLeavesControlDisabled();
    void inOutDistanceRange_data();
    void inOutDistanceRange();
    void settersNotifyAndRedraw_data();
    void settersNotifyAndRedraw();
    void valueRedrawsOnlyForButtons();
    void toolTipTrimmedAndPadded_data();
    void toolTipTrimmedAndPadded();
    void terminateEmptiesPictures();
    void appearanceStartsHoverOnlyAtRunTime();
};

void tst_KnobbyProperties::identityAndInterface()
{
    // Looks the ProgID up as class info on the static meta-object, so no control needs to be built
    // for this check.
    const QMetaObject &mo = cmdMM::staticMetaObject;
    const int info = mo.indexOfClassInfo("ProgID");
    QVERIFY(info >= 0);
    QCOMPARE(QString::fromLatin1(mo.classInfo(info).value()), QStringLiteral("Knobbies.cmdMM"));
    const QStringList readOnly{"hdc", "hwnd"};
    const QStringList all{"ForeColor",
                          "BorderStyle",
                          "Figure",
                          "LineStyle",
                          "LineWidth",
                          "hdc",
                          "hwnd",
                          "ShadowColor",
                          "BackColor",
                          "ColorDisabled",
                          "Appearance",
                          "ColorSwapByClick",
                          "Caption",
                          "Font3D",
                          "FontAlignment",
                          "PictureAlignment",
                          "ButtonMode",
                          "Font",
                          "FontBold",
                          "FontItalic",
                          "FontStrikethru",
                          "FontUnderline",
                          "FontName",
                          "FontSize",
                          "FontTransparent",
                          "FontForeColor",
                          "FontShadowColor",
                          "PictureGrey",
                          "PictureDisabled",
                          "Enabled",
                          "PictureMove",
                          "RotMinX",
                          "RotMinY",
                          "RotDegree",
                          "Font3DDistance",
                          "FontPressMove",
                          "Value",
                          "FocusRect",
                          "InOutDistance",
                          "InnerLineWidth",
                          "MousePointer",
                          "MouseIcon"};
    for (const QString &name : all) {
        const int index = mo.indexOfProperty(name.toLatin1());
        QVERIFY2(index >= 0, qPrintable(name));
        // Writability must match membership in readOnly both ways, so a writable hdc fails just as
        // a read-only Caption would.
        QCOMPARE(mo.property(index).isWritable(), !readOnly.contains(name));
    }
    // Fixes the numeric values of three enum keys, so renumbering any of these enums makes this
    // test fail.
    const QMetaEnum figure = QMetaEnum::fromType<cmdMM::eFigure>();
    QCOMPARE(figure.keyToValue("InOut_Outset"), 11);
    QCOMPARE(QMetaEnum::fromType<cmdMM::eTextAlignment>().keyToValue("Rotatie"), 12);
    QCOMPARE(QMetaEnum::fromType<cmdMM::eButtonMode>().keyToValue("Wisselschakelaar"), 2);
}

void tst_KnobbyProperties::storeComparesNamesWithoutCase()
{
    MemoryPropertyBag bag;
    bag.WriteProperty("Caption", "Start", "Caption");
    // The first lookup passes a default of "x" that must lose to the stored entry; the second
    // passes none and still matches despite the different case.
    QCOMPARE(bag.ReadProperty("caption", "x").toString(), QStringLiteral("Start"));
    QCOMPARE(bag.ReadProperty("CAPTION").toString(), QStringLiteral("Start"));
    QCOMPARE(bag.ReadProperty("Missing", 7).toInt(), 7);
    // With no default argument a missing name yields an invalid QVariant rather than an empty
    // value.
    QVERIFY(!bag.ReadProperty("Missing").isValid());
    // Writing the default takes the entry out again.
    bag.WriteProperty("caption", "Caption", "Caption");
    QVERIFY(!bag.contains("Caption"));
    // No default: always written.
    bag.WriteProperty("Enabled", false);
    QVERIFY(bag.contains("enabled"));
}

void tst_KnobbyProperties::newControlSavesOnlyWhatDiffers()
{
    // The parent form carries an Arial font; a control made inside it must take that family, as
    // checked below.
    QWidget form;
    QFont ambient(QStringLiteral("Arial"));
    ambient.setPointSizeF(10);
    form.setFont(ambient);
    cmdMM button(&form);
    QCOMPARE(button.Caption(), QStringLiteral("Caption"));
    QCOMPARE(button.Figure(), cmdMM::eFigure::OutSet3D);
    QCOMPARE(button.FontAlignment(), cmdMM::eTextAlignment::OnderMidden);
    QCOMPARE(button.Appearance(), cmdMM::eAppearance::Flat3D);
    QCOMPARE(button.ShadowColor(), 0x80000009u);
    QCOMPARE(button.BackColor(), 0x8000000Fu);
    QCOMPARE(button.Font().family(), QStringLiteral("Arial"));
    MemoryPropertyBag bag;
    button.save(bag);
    // Of all properties only these two differ from their save defaults on a fresh control, and
    // they appear in save order.
    QCOMPARE(bag.names(), (QStringList{"FontTransparent", "Enabled"}));
    QCOMPARE(bag.value("Enabled").toBool(), true);
}

namespace {
// Gives every saved property a value other than its save default, so save writes all forty entries
// that saveOrder expects. Font is never set directly; it shows up because the single font setters
// change it.
void setNonDefaults(cmdMM &b)
{
    b.setColorDisabled(0x00112233);
    b.setForeColor(0x00445566);
    b.setBorderStyle(cmdMM::eBorder::Eenvoudig);
    b.setFigure(cmdMM::eFigure::RoundRect3D);
    b.setLineStyle(cmdMM::eLineStyle::DashDot);
    b.setLineWidth(3);
    b.setShadowColor(0x80000010u);
    b.setBackColor(0x00FFEEDD);
    b.setColorSwapByClick(false);
    b.setCaption(QStringLiteral("Update [F10]"));
    b.setFont3D(cmdMM::eFont3D::Verlaagd);
    b.setFontAlignment(cmdMM::eTextAlignment::BovenRechtsMeerregelig);
    b.setPictureAlignment(cmdMM::eAlignment::OnderRechts);
    b.setButtonMode(cmdMM::eButtonMode::Wisselschakelaar);
    b.setFontName(QStringLiteral("DejaVu Serif"));
    b.setFontSize(13.5f);
    b.setFontBold(true);
    b.setFontItalic(true);
    b.setFontStrikethru(true);
    b.setFontUnderline(true);
    b.setFontTransparent(true);
    b.setFontForeColor(0x000000FF);
    b.setFontShadowColor(0x00808080);
    // One image is refilled with a different colour for each picture property, so the round trip
    // can tell the pictures apart if two of them were swapped.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    b.setPictureGrey(KnobbyPicture::bitmap(image));
    image.fill(Qt::blue);
    b.setPictureDisabled(KnobbyPicture::icon(image));
    image.fill(Qt::green);
    b.setPictureMove(KnobbyPicture::bitmap(image));
    b.setEnabled(false);
    b.setRotMinX(2);
    b.setRotMinY(-3);
    b.setRotDegree(270);
    b.setFont3DDistance(2);
    b.setFontPressMove(4);
    b.setValue(true);
    b.setAppearance(cmdMM::eAppearance::Normaal);
    b.setFocusRect(true);
    b.setInOutDistance(5);
    b.setInnerLineWidth(2);
    b.setMousePointer(99);
    image.fill(Qt::yellow);
    b.setMouseIcon(KnobbyPicture::icon(image));
}
} // namespace

void tst_KnobbyProperties::roundTripThroughStore()
{
    // Starts from a fully changed control so that load has to set every entry rather than fall
    // back to defaults.
    cmdMM original;
    setNonDefaults(original);
    MemoryPropertyBag bag;
    original.save(bag);

    cmdMM copy;
    copy.load(bag);
    const QMetaObject &mo = cmdMM::staticMetaObject;
    // Starting at propertyOffset skips the inherited QWidget properties and compares only those
    // cmdMM declares.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        // hdc and hwnd are read-only, so load cannot set them and they are left out of the
        // comparison.
        if (!p.isWritable())
            continue;
        QVERIFY2(p.read(&copy) == p.read(&original), p.name());
    }
    MemoryPropertyBag again;
    copy.save(again);
    // names() is compared as a list, so the copy must write the same entries in the same order as
    // the original.
    QCOMPARE(again.names(), bag.names());
    for (const QString &name : bag.names())
        QVERIFY2(again.value(name) == bag.value(name), qPrintable(name));
}

void tst_KnobbyProperties::saveOrder()
{
    cmdMM button;
    setNonDefaults(button);
    MemoryPropertyBag bag;
    button.save(bag);
    // PictureGrey is written under the spelling "Picturegrey"; names() keeps the spelling used
    // when writing, even though lookups ignore case.
    const QStringList expected{
        "ColorDisabled",    "ForeColor",       "BorderStyle",   "Figure",
        "LineStyle",        "LineWidth",       "ShadowColor",   "BackColor",
        "ColorSwapByClick", "Caption",         "Font3D",        "FontAlignment",
        "PictureAlignment", "ButtonMode",      "Font",          "FontBold",
        "FontItalic",       "FontName",        "FontSize",      "FontStrikethru",
        "FontTransparent",  "FontUnderline",   "FontForeColor", "FontShadowColor",
        "Picturegrey",      "PictureDisabled", "Enabled",       "PictureMove",
        "RotMinX",          "RotMinY",         "RotDegree",     "Font3DDistance",
        "FontPressMove",    "Value",           "Appearance",    "FocusRect",
        "InOutDistance",    "InnerLineWidth",  "MousePointer",  "MouseIcon"};
    QCOMPARE(bag.names(), expected);
}

void tst_KnobbyProperties::singleFontEntriesOverrideFontObject()
{
    MemoryPropertyBag bag;
    QFont object(QStringLiteral("DejaVu Sans Mono"));
    object.setPointSizeF(20);
    object.setBold(true);
    // Lower-case keys still match, since the bag compares names without case.
    bag.set("font", object);
    bag.set("fontname", "Tahoma");
    bag.set("fontsize", 9);
    // Enabled is set so that its absence plays no part in what this test checks.
    bag.set("enabled", true);
    cmdMM button;
    button.load(bag);
    // The separate fontname and fontsize entries win over the family and 20-point size held in the
    // font object.
    QCOMPARE(button.FontName(), QStringLiteral("Tahoma"));
    QCOMPARE(button.FontSize(), 9.0f);
    // A missing FontBold entry reads as its default, False, over the object's bold.
    QCOMPARE(button.FontBold(), false);
}

void tst_KnobbyProperties::missingEnabledLeavesControlDisabled_data()
{
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<bool>("expected");
    // An invalid QVariant means no enabled entry is written at all; see the isValid check in the
    // test.
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    // A stored -1 is a nonzero integer, so it converts to true.
    QTest::newRow("-1 from an old store") << QVariant(-1) << true;
    QTest::newRow("false") << QVariant(false) << false;
}

void tst_KnobbyProperties::missingEnabledLeavesControlDisabled()
{
    QFETCH(QVariant, enabled);
    QFETCH(bool, expected);
    MemoryPropertyBag bag;
    bag.set("caption", "Exit [ESC]");
    bag.set("fonttransparent", true);
    if (enabled.isValid())
        bag.set("enabled", enabled);
    cmdMM button;
    button.load(bag);
    QCOMPARE(button.Enabled(), expected);
    // Caption and FontTransparent must still load whatever happens to Enabled.
    QCOMPARE(button.Caption(), QStringLiteral("Exit [ESC]"));
    QCOMPARE(button.FontTransparent(), true);
}

void tst_KnobbyProperties::inOutDistanceRange_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    // Values outside 0 to 10 become 1 rather than the nearer bound: 11 gives 1 and -1 gives 1,
    // while 10 and 0 are kept.
    QTest::newRow("11") << 11 << 1;
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("0") << 0 << 0;
}

void tst_KnobbyProperties::inOutDistanceRange()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    cmdMM button;
    button.setInOutDistance(given);
    QCOMPARE(button.InOutDistance(), stored);
    // A store edited by hand gets the same rule.
    MemoryPropertyBag bag;
    bag.set("InOutDistance", given);
    bag.set("Enabled", true);
    cmdMM loaded;
    // load passes the stored value through the same range rule as setInOutDistance.
    loaded.load(bag);
    QCOMPARE(loaded.InOutDistance(), stored);
}

void tst_KnobbyProperties::settersNotifyAndRedraw_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // redraws is whether redrawRequests must rise; rows marked "no redraw" expect the count to
    // stay unchanged.
    QTest::addColumn<bool>("redraws");

    // The colour is passed as a uint so that the QVariant has the same type as the colour
    // properties.
    QTest::newRow("ForeColor") << "ForeColor" << QVariant(uint(0x123456)) << true;
    QTest::newRow("BorderStyle: no redraw") << "BorderStyle" << QVariant(1) << false;
    // Figure is given as a plain int, so setProperty must convert it to the enum for the call to
    // succeed.
    QTest::newRow("Figure") << "Figure" << QVariant(5) << true;
    QTest::newRow("LineWidth") << "LineWidth" << QVariant(4) << true;
    QTest::newRow("ColorSwapByClick: no redraw") << "ColorSwapByClick" << QVariant(false) << false;
    QTest::newRow("Caption") << "Caption" << QVariant("Basket [F10]") << true;
    QTest::newRow("FontName") << "FontName" << QVariant("DejaVu Sans") << true;
    QTest::newRow("FontTransparent") << "FontTransparent" << QVariant(true) << true;
    // A default-constructed KnobbyPicture is enough, because only the signal and the redraw count
    // are checked.
    QTest::newRow("PictureMove: no redraw")
        << "PictureMove" << QVariant::fromValue(KnobbyPicture()) << false;
    QTest::newRow("FocusRect: no redraw") << "FocusRect" << QVariant(true) << false;
    QTest::newRow("MousePointer: no redraw") << "MousePointer" << QVariant(11) << false;
    QTest::newRow("MouseIcon: no redraw")
        << "MouseIcon" << QVariant::fromValue(KnobbyPicture()) << false;
    QTest::newRow("Enabled") << "Enabled" << QVariant(false) << true;
    QTest::newRow("InnerLineWidth") << "InnerLineWidth" << QVariant(3) << true;
}

void tst_KnobbyProperties::settersNotifyAndRedraw()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, redraws);
    cmdMM button;
    QSignalSpy changed(&button, &cmdMM::PropertyChanged);
    const int before = button.redrawRequests();
    // setProperty returns false if the name is unknown or the value does not convert, and QVERIFY
    // stops the row there.
    QVERIFY(button.setProperty(property.toLatin1(), value));
    // Exactly one PropertyChanged must be emitted, and its first argument must be the property's
    // name.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), property);
    QCOMPARE(button.redrawRequests() > before, redraws);
}

void tst_KnobbyProperties::valueRedrawsOnlyForButtons()
{
    cmdMM button;
    // In Bijschrift mode Value is stored but must not cause a redraw.
    button.setButtonMode(cmdMM::eButtonMode::Bijschrift);
    int before = button.redrawRequests();
    button.setValue(true);
    QCOMPARE(button.Value(), true);
    QCOMPARE(button.redrawRequests(), before);
    button.setButtonMode(cmdMM::eButtonMode::Wisselschakelaar);
    before = button.redrawRequests();
    // Going from true to false in Wisselschakelaar mode is a real change, and it must raise the
    // redraw count.
    button.setValue(false);
    QVERIFY(button.redrawRequests() > before);
}

void tst_KnobbyProperties::toolTipTrimmedAndPadded_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    // The tip is trimmed and then padded with one space on each side; a blank tip is left empty
    // rather than becoming two spaces.
    QTest::newRow("four letters") << "Exit"
                                  << " Exit ";
    QTest::newRow("already padded") << "  Exit   "
                                    << " Exit ";
    QTest::newRow("all blank") << "   "
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_KnobbyProperties::toolTipTrimmedAndPadded()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    cmdMM button;
    button.resize(40, 20);
    button.setToolTip(given);
    // The tip only changes when the control is rendered; the second render after RequestRedraw
    // must leave " Exit " as it is, not pad it again.
    renderControl(button);
    QCOMPARE(button.toolTip(), shown);
    button.RequestRedraw();
    renderControl(button);
    QCOMPARE(button.toolTip(), shown);
}

void tst_KnobbyProperties::terminateEmptiesPictures()
{
    cmdMM button;
    setNonDefaults(button);
    // terminate releases the handles of all four pictures, while other properties such as Caption
    // keep their values.
    button.terminate();
    QVERIFY(!button.PictureGrey().hasHandle());
    QVERIFY(!button.PictureDisabled().hasHandle());
    QVERIFY(!button.PictureMove().hasHandle());
    QVERIFY(!button.MouseIcon().hasHandle());
    QCOMPARE(button.Caption(), QStringLiteral("Update [F10]"));
}

void tst_KnobbyProperties::appearanceStartsHoverOnlyAtRunTime()
{
    cmdMM button;
    // A fresh Flat3D control has no hover interval; switching to Normaal at run time sets it to
    // 125.
    QCOMPARE(button.hoverInterval(), 0);
    button.setAppearance(cmdMM::eAppearance::Normaal);
    QCOMPARE(button.hoverInterval(), 125);
    // With user mode off, switching back to Flat3D must leave the interval at 0.
    button.setAmbientUserMode(false);
    button.setAppearance(cmdMM::eAppearance::Flat3D);
    QCOMPARE(button.hoverInterval(), 0);
}

QTEST_MAIN(tst_KnobbyProperties)
#include "tst_knobbyproperties.moc"
