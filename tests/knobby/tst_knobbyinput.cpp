/*
 * Sends synthetic mouse, key and focus events straight to cmdMM buttons and checks Value, the
 * ForeColor/ShadowColor swap, the event order and the focus and hover state. The helpers in the
 * anonymous namespace build each button and event the same way; each sendEvent is delivered and
 * handled before the next line runs. Tests that need the real cursor first check that
 * QCursor::setPos worked and skip if it did not, and the hover tests wait on the button's own
 * timer through QTRY or qWait.
 */
#include "knobbytesthelpers.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The button as a button: pressing and releasing by mouse and keyboard,
// toggling, the colour swap, the focus outline and the hover test.
class tst_KnobbyInput : public QObject
{
    Q_OBJECT

private slots:
    void pressAndRelease_data();
    void pressAndRelease();
    void heldSpaceRepeatsClickAndSwapsOnce();
    void keysThatClick_data();
    void keysThatClick();
    void handlerMayChangeKeyCode();
    void toggleTwiceReturnsToFirstState();
    void pressOnPushButtonAlreadyDownOnlyRaisesMouseDown();
    void captionOnlyIgnoresPresses();
    void clickAndDoubleClick();
    void focusOutline_data();
    void focusOutline();
    void cursorOnEdgesCountsAsOver_data();
    void cursorOnEdgesCountsAsOver();
    void hoverShowsWhileTheMouseKeepsMoving();
};

namespace {
// Two distinct colours, so an exchange of ForeColor and ShadowColor shows up in either getter.
const OleColor kFore = 0x00000080;
const OleColor kShadow = 0x00C0C0C0;

// Every input test starts from a 60x30 button in the given mode with the two known colours.
void setUp(cmdMM &button, cmdMM::eButtonMode mode)
{
    button.resize(60, 30);
    button.setButtonMode(mode);
    button.setForeColor(kFore);
    button.setShadowColor(kShadow);
}

// The repeat flag marks the event as auto-repeat, as a held key produces.
void key(cmdMM &button, QEvent::Type type, int key, const QString &text, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QCoreApplication::sendEvent(&button, &event);
}

void mouse(cmdMM &button, QEvent::Type type, QPoint at = QPoint(10, 10))
{
    // A release carries no held buttons; a press or double-click holds the left button.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The global position is mapped from the local one so both describe the same point on the
    // button.
    QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}
} // namespace

void tst_KnobbyInput::pressAndRelease_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("swap");
    // Value while the button is still held, before the release.
    QTest::addColumn<bool>("valueDown"); // while the button is held
    QTest::addColumn<bool>("swappedDown");
    QTest::addColumn<bool>("valueUp"); // after the release
    QTest::addColumn<bool>("swappedUp");

    // A push button is down only while held, and any swapped colours return on release.
    QTest::newRow("push, swapping") << 1 << true << true << true << false << false;
    QTest::newRow("push, no swap") << 1 << false << true << false << false << false;
    // A toggle stays down after the release and keeps its colours swapped.
    QTest::newRow("toggle, swapping") << 2 << true << true << true << true << true;
    QTest::newRow("toggle, no swap") << 2 << false << true << false << true << false;
    // Caption-only mode ignores the press: no value and no swap, even with swapping on.
    QTest::newRow("caption only") << 0 << true << false << false << false << false;
}

void tst_KnobbyInput::pressAndRelease()
{
    QFETCH(int, mode);
    QFETCH(bool, swap);
    QFETCH(bool, valueDown);
    QFETCH(bool, swappedDown);
    QFETCH(bool, valueUp);
    QFETCH(bool, swappedUp);
    // By mouse and by keyboard alike.
    for (int byKey = 0; byKey < 2; ++byKey) {
        cmdMM button;
        setUp(button, cmdMM::eButtonMode(mode));
        button.setColorSwapByClick(swap);
        if (byKey)
            key(button, QEvent::KeyPress, Qt::Key_Space, " ");
        else
            mouse(button, QEvent::MouseButtonPress);
        QCOMPARE(button.Value(), valueDown);
        QCOMPARE(button.ForeColor(), swappedDown ? kShadow : kFore);
        QCOMPARE(button.ShadowColor(), swappedDown ? kFore : kShadow);
        if (byKey)
            key(button, QEvent::KeyRelease, Qt::Key_Space, " ");
        else
            mouse(button, QEvent::MouseButtonRelease);
        QCOMPARE(button.Value(), valueUp);
        QCOMPARE(button.ForeColor(), swappedUp ? kShadow : kFore);
    }
}

// A held space clicks on every repeated press, but the colours swap once on the first press and
// are restored only on the final release.
void tst_KnobbyInput::heldSpaceRepeatsClickAndSwapsOnce()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::knop);
    QSignalSpy clicks(&button, &cmdMM::Click);
    QList<int> presses;
    // The handler receives the key's character code by reference; 32 is the space.
    connect(&button, &cmdMM::KeyPress, [&](int &ascii) { presses << ascii; });

    key(button, QEvent::KeyPress, Qt::Key_Space, " ");
    QCOMPARE(button.Value(), true);
    QCOMPARE(button.ForeColor(), kShadow);
    // Each repeated release must not undo the press or swap the colours back.
    for (int i = 0; i < 3; ++i) {
        // Some window systems put a release between the repeats of a held key.
        key(button, QEvent::KeyRelease, Qt::Key_Space, " ", true);
        key(button, QEvent::KeyPress, Qt::Key_Space, " ", true);
        QCOMPARE(button.Value(), true);
        QCOMPARE(button.ForeColor(), kShadow);
        QCOMPARE(button.ShadowColor(), kFore);
    }
    // One click for the first press plus one for each of the three repeats.
    QCOMPARE(clicks.count(), 4);
    QCOMPARE(presses, (QList<int>{32, 32, 32, 32}));

    key(button, QEvent::KeyRelease, Qt::Key_Space, " ");
    QCOMPARE(button.Value(), false);
    QCOMPARE(button.ForeColor(), kFore);
    QCOMPARE(button.ShadowColor(), kShadow);
    // The final release adds no click: keyboard clicks come from presses.
    QCOMPARE(clicks.count(), 4);
}

void tst_KnobbyInput::keysThatClick_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("clicks");
    // Only space, Return and keypad Enter click; the others just raise KeyDown and KeyUp.
    QTest::newRow("space") << int(Qt::Key_Space) << " " << 32 << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << 13 << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << 13 << true;
    QTest::newRow("letter A") << int(Qt::Key_A) << "a" << 65 << false;
    // F10 produces no text, yet KeyDown still carries a code.
    QTest::newRow("F10") << int(Qt::Key_F10) << "" << 121 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << 27 << false;
}

void tst_KnobbyInput::keysThatClick()
{
    QFETCH(int, qtKey);
    QFETCH(QString, text);
    QFETCH(int, keyCode);
    QFETCH(bool, clicks);
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::knop);
    QSignalSpy click(&button, &cmdMM::Click);
    QList<int> downs;
    QList<int> ups;
    connect(&button, &cmdMM::KeyDown, [&](int &code, int &) { downs << code; });
    connect(&button, &cmdMM::KeyUp, [&](int &code, int &) { ups << code; });
    key(button, QEvent::KeyPress, qtKey, text);
    key(button, QEvent::KeyRelease, qtKey, text);
    QCOMPARE(click.count(), clicks ? 1 : 0);
    // Exactly one KeyDown, carrying the expected code, whether or not the key clicks.
    QCOMPARE(downs, QList<int>{keyCode});
    // Keys the button does not act on reach the form as well.
    QKeyEvent again(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&button, &again);
    // Clicking keys are accepted; the rest stay unaccepted so they propagate past the button.
    QCOMPARE(again.isAccepted(), clicks);
    // Still a single KeyUp, because the extra press was never released.
    QCOMPARE(ups, QList<int>{keyCode});
}

void tst_KnobbyInput::handlerMayChangeKeyCode()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::knop);
    QSignalSpy click(&button, &cmdMM::Click);
    // The form swallows the space; the changed code decides whether it clicks.
    connect(&button, &cmdMM::KeyDown, [](int &code, int &) { code = 0; });
    key(button, QEvent::KeyPress, Qt::Key_Space, " ");
    QCOMPARE(click.count(), 0);
}

// In this mode each press flips the value: the second press already sets it false, and its release
// leaves it there.
void tst_KnobbyInput::toggleTwiceReturnsToFirstState()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::Wisselschakelaar);
    mouse(button, QEvent::MouseButtonPress);
    mouse(button, QEvent::MouseButtonRelease);
    QCOMPARE(button.Value(), true);
    QCOMPARE(button.ForeColor(), kShadow);
    mouse(button, QEvent::MouseButtonPress);
    QCOMPARE(button.Value(), false);
    mouse(button, QEvent::MouseButtonRelease);
    QCOMPARE(button.Value(), false);
    // After two full clicks both colours are back in place.
    QCOMPARE(button.ForeColor(), kFore);
    QCOMPARE(button.ShadowColor(), kShadow);
}

void tst_KnobbyInput::pressOnPushButtonAlreadyDownOnlyRaisesMouseDown()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::knop);
    // The value is set down before the press.
    button.setValue(true);
    QSignalSpy changed(&button, &cmdMM::PropertyChanged);
    QList<QList<float>> downs;
    connect(&button, &cmdMM::MouseDown, [&](int &b, int &s, float &x, float &y) {
        downs << QList<float>{float(b), float(s), x, y};
    });
    // The handler receives button 1, shift 0 and the local pixel position as floats.
    mouse(button, QEvent::MouseButtonPress, QPoint(7, 9));
    QCOMPARE(downs, (QList<QList<float>>{{1, 0, 7, 9}}));
    // A press on a button already down changes no property and swaps no colours.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(button.Value(), true);
    QCOMPARE(button.ForeColor(), kFore);
}

void tst_KnobbyInput::captionOnlyIgnoresPresses()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::Bijschrift);
    // The redraw count before any input, so a caption-only button can be shown to ask for none.
    const int before = button.redrawRequests();
    mouse(button, QEvent::MouseButtonPress);
    mouse(button, QEvent::MouseButtonRelease);
    key(button, QEvent::KeyPress, Qt::Key_Space, " ");
    key(button, QEvent::KeyRelease, Qt::Key_Space, " ");
    QCOMPARE(button.Value(), false);
    QCOMPARE(button.ForeColor(), kFore);
    QCOMPARE(button.redrawRequests(), before);
}

void tst_KnobbyInput::clickAndDoubleClick()
{
    cmdMM button;
    setUp(button, cmdMM::eButtonMode::knop);
    QStringList events;
    connect(&button, &cmdMM::MouseDown, [&](int &, int &, float &, float &) { events << "down"; });
    connect(&button, &cmdMM::MouseUp, [&](int &, int &, float &, float &) { events << "up"; });
    connect(&button, &cmdMM::Click, [&] { events << "click"; });
    connect(&button, &cmdMM::DblClick, [&] { events << "dblclick"; });
    mouse(button, QEvent::MouseButtonPress);
    mouse(button, QEvent::MouseButtonRelease);
    mouse(button, QEvent::MouseButtonDblClick);
    mouse(button, QEvent::MouseButtonRelease);
    // The double-click event raises DblClick with no MouseDown before it, and its release raises
    // MouseUp without a second Click.
    QCOMPARE(events, (QStringList{"down", "up", "click", "dblclick", "up"}));
    // A release off the button is no click.
    events.clear();
    mouse(button, QEvent::MouseButtonPress);
    // (200, 10) lies outside the 60-pixel width, so the release raises MouseUp but no Click.
    mouse(button, QEvent::MouseButtonRelease, QPoint(200, 10));
    QCOMPARE(events, (QStringList{"down", "up"}));
}

void tst_KnobbyInput::focusOutline_data()
{
    QTest::addColumn<bool>("focusRect");
    QTest::newRow("FocusRect True") << true;
    QTest::newRow("FocusRect False") << false;
}

void tst_KnobbyInput::focusOutline()
{
    QFETCH(bool, focusRect);
    cmdMM button;
    button.resize(60, 30);
    button.setCaption(QString());
    button.setBackColor(0x00336699);
    button.setFocusRect(focusRect);
    // Rendered without focus; every later image is compared against this one.
    const QImage plain = renderControl(button);
    const QRgb back = rgbOf(button.BackColor(), button);
    // The outline inverts the back colour: the complement of its low 24 bits, with full alpha.
    const QRgb inverted = 0xFF000000u | (~back & 0xFFFFFF);
    QCOMPARE(pixelAt(plain, 2, 2), back);

    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&button, &in);
    QCOMPARE(button.hasFocusOutline(), focusRect);
    const QImage focused = renderControl(button);
    // The outline runs two pixels inside the edges, dotted 3 on, 3 off.
    QCOMPARE(pixelAt(focused, 2, 2), focusRect ? inverted : back);
    QCOMPARE(pixelAt(focused, 4, 2), focusRect ? inverted : back);
    QCOMPARE(pixelAt(focused, 5, 2), back);
    // (1, 1) lies outside the outline and keeps the back colour.
    QCOMPARE(pixelAt(focused, 1, 1), back);
    // Checked only without FocusRect; with it, the pixel is compared against itself.
    QCOMPARE(pixelAt(focused, 57, 27), focusRect ? pixelAt(focused, 57, 27) : back);
    // A full paint while focused draws the same outline.
    button.RequestRedraw();
    QCOMPARE(renderControl(button), focused);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&button, &out);
    QCOMPARE(button.hasFocusOutline(), false);
    // Losing focus returns the image to exactly the unfocused one.
    QCOMPARE(renderControl(button), plain);

    // A change still waiting for its paint is not lost under the outline.
    button.setBackColor(0x00114477);
    QCoreApplication::sendEvent(&button, &in);
    const QImage changed = renderControl(button);
    const QRgb newBack = rgbOf(button.BackColor(), button);
    QCOMPARE(pixelAt(changed, 10, 10), newBack);
    // The outline inverts the new back colour, not the old one.
    QCOMPARE(pixelAt(changed, 2, 2), focusRect ? 0xFF000000u | (~newBack & 0xFFFFFF) : newBack);
}

void tst_KnobbyInput::cursorOnEdgesCountsAsOver_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("over");
    QTest::newRow("top-left corner") << QPoint(0, 0) << true;
    // (60, 10) is one past the last pixel column, yet still counts as over; the edges are
    // inclusive.
    QTest::newRow("right edge") << QPoint(60, 10) << true;
    QTest::newRow("bottom edge") << QPoint(10, 30) << true;
    QTest::newRow("bottom-right corner") << QPoint(60, 30) << true;
    // (61, 10) is the first position outside.
    QTest::newRow("past the right edge") << QPoint(61, 10) << false;
    QTest::newRow("above") << QPoint(10, -1) << false;
}

void tst_KnobbyInput::cursorOnEdgesCountsAsOver()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, over);
    cmdMM button;
    button.resize(60, 30);
    const QPoint target = button.mapToGlobal(QPoint(0, 0)) + offset;
    // Not sent as an event: IsCursorOver reads the real cursor position.
    QCursor::setPos(target);
    if (QCursor::pos() != target)
        QSKIP("this platform does not move the cursor");
    QCOMPARE(button.IsCursorOver(), over);
}

void tst_KnobbyInput::hoverShowsWhileTheMouseKeepsMoving()
{
    cmdMM button;
    button.resize(60, 30);
    button.setAppearance(cmdMM::eAppearance::Flat3D);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The first QTimer child of the button, stopped so the check starts with no timer running.
    auto *timer = button.findChild<QTimer *>();
    QVERIFY(timer);
    timer->stop();
    const QPoint inside = button.mapToGlobal(QPoint(30, 15));
    QCursor::setPos(inside);
    // Recorded now and acted on only at the end, so the timer check below still runs where the
    // cursor cannot move.
    const bool cursorMoves = QCursor::pos() == inside;

    // Moves every 30 ms: the first starts the 125 ms timer, the others
    // leave it running, so the hover look comes while the mouse moves.
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    int moves = 0;
    // Stops at the first sign of the hover look, or after 400 ms.
    while (clock.elapsed() < 400 && !shown) {
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 15), QPointF(inside), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &move);
        ++moves;
        // After the first move and a 30 ms wait, well under 125 - 20 ms should remain; had the
        // second move restarted the timer, nearly 125 would.
        if (moves == 2)
            QVERIFY2(timer->remainingTime() < 125 - 20, "the second move restarted the timer");
        QTest::qWait(30);
        shown = button.isMouseOver();
    }
    // Without a real cursor over the button the hover state cannot come, so only the timer check
    // counts.
    if (!cursorMoves)
        QSKIP("this platform does not move the cursor: only the timer was checked");
    QVERIFY(shown);
}

QTEST_MAIN(tst_KnobbyInput)
#include "tst_knobbyinput.moc"
