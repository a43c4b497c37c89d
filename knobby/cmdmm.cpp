/*
 * A button widget that paints itself into an offscreen QImage through a GdiDc using the ApiDecs
 * routines, then copies that image to the screen in paintEvent inside an optional one-pixel
 * border. Properties live in member fields: each setter stores its value, emits PropertyChanged
 * through changed and usually calls RequestRedraw, while load and save carry them through a
 * PropertyBag under fixed names and defaults. Mouse and key events become classic button, shift
 * and key codes for the MouseDown, KeyDown and similar signals, and pressed and released apply the
 * button mode and colour swap. A timer polls the cursor for the hover look. The focus outline is
 * drawn straight onto the surface in not-xor mode, and m_directDrawn lets paintEvent show that
 * without a full repaint.
 */
#include "cmdmm.h"

#include "apidecs.h"
#include "gdi.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

namespace {

// This is the number of milliseconds between hover polls while m_timerCtl runs.
constexpr int kHoverInterval = 125;
// Corner width and height passed to roundRect, for figure 6 and its focus outline.
constexpr int kCorner = 10;
// Widths beyond this only move lines further off the surface; bounding them
// keeps the arithmetic in range for absurd values.
constexpr int kWidthBound = 10000;

// These are system colour numbers with the high bit set, which ToRgb looks up in the palette when
// drawing.
constexpr OleColor kCaptionText = 0x80000009u;
constexpr OleColor kButtonFace = 0x8000000Fu;
constexpr OleColor kGreyText = 0x80000011u;
constexpr OleColor kWindowFrame = 0x80000006u;

OleColor colourOf(const QVariant &v)
{
    // Keeps the low 32 bits, so a value stored as a signed -1 reads back as 0xFFFFFFFF.
    return OleColor(v.toLongLong() & 0xFFFFFFFFLL);
}

QVariant colourValue(OleColor colour)
{
    return QVariant::fromValue<uint>(colour);
}

int boundedWidth(int v)
{
    // Example: 50000 becomes 10000, and -50000 becomes -10000.
    return std::clamp(v, -kWidthBound, kWidthBound);
}

int inOutDistanceFrom(int distance)
{
    // Values from 0 to 10 stay as they are; anything else, such as 11 or -3, becomes 1.
    return (distance < 0 || distance > 10) ? 1 : distance;
}

// Classic virtual-key numbers for the keys a form looks at.
int virtualKey(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt's key numbers for A–Z and 0–9 equal their ASCII codes, and the classic codes use the same
    // numbers, so these keys pass through unchanged.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // Other keys fall back to the low 16 bits of the platform's own virtual key.
        return int(event->nativeVirtualKey() & 0xFFFF);
    }
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    // Shift, Ctrl and Alt set bits 1, 2 and 4, so Shift+Ctrl gives 3.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

int buttonState(Qt::MouseButtons buttons)
{
    // Left, right and middle use the same bit layout. Other buttons add nothing and report 0.
    int state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (buttons & Qt::MiddleButton)
        state |= 4;
    return state;
}

// Spaces only, as the tool-tip text is trimmed; tabs stay.
QString trimSpaces(const QString &text)
{
    // Example: "  a\t " gives "a\t".
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

cmdMM::cmdMM(QWidget *parent)
    : QWidget(parent), m_timerCtl(new QTimer(this)), m_dc(std::make_unique<GdiDc>(&m_surface))
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button pressed start the hover timer.
    setMouseTracking(true);
    // Tells Qt that paintEvent covers the whole widget, so Qt does not clear it before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_timerCtl, &QTimer::timeout, this, &cmdMM::hoverTick);
    // Runs last because it sets m_dc's background and requests a redraw.
    initNew();
}

cmdMM::~cmdMM() = default;

// ---------------------------------------------------------------- life cycle

void cmdMM::initNew()
{
    // m_borderStyle, m_backColor, m_fontTransparent and the mouse pointer keep their current
    // values. The dc's background is then synced from them.
    m_foreColor = 0;
    m_figure = eFigure::OutSet3D;
    m_lineStyle = eLineStyle::Solid;
    m_lineWidth = 1;
    m_shadowColor = kCaptionText;
    m_colorDisabled = kGreyText;
    m_appearance = eAppearance::Flat3D;
    m_colorSwapByClick = true;
    m_caption = QStringLiteral("Caption");
    m_font3D = eFont3D::Geen;
    m_fontAlignment = eTextAlignment::OnderMidden;
    m_pictureAlignment = eAlignment::BovenMidden;
    m_buttonMode = eButtonMode::knop;
    QWidget::setFont(ambientFont());
    m_fontForeColor = 0;
    m_fontShadowColor = kCaptionText;
    m_pictureGrey = {};
    m_pictureDisabled = {};
    m_pictureMove = {};
    m_rotMinX = 0;
    m_rotMinY = 0;
    m_rotDegree = 90;
    m_font3DDistance = 1;
    m_fontPressMove = 1;
    m_value = false;
    m_focusRect = false;
    m_inOutDistance = 0;
    m_innerLineWidth = 1;
    m_dc->setBkColor(ApiDecs::ToRgb(m_backColor, palette()));
    m_dc->setBkMode(m_fontTransparent ? GdiDc::TRANSPARENT : GdiDc::OPAQUE);
    RequestRedraw();
}

void cmdMM::load(const PropertyBag &bag)
{
    // Each read passes the value used when the bag has no entry. save writes with the same
    // defaults.
    const auto read = [&](const char *name, const QVariant &def) {
        return bag.ReadProperty(QLatin1String(name), def);
    };
    m_colorDisabled = colourOf(read("ColorDisabled", colourValue(kGreyText)));
    m_foreColor = colourOf(read("ForeColor", colourValue(0)));
    m_borderStyle = eBorder(read("BorderStyle", 0).toInt());
    m_figure = eFigure(read("Figure", 9).toInt());
    m_lineStyle = eLineStyle(read("LineStyle", 0).toInt());
    m_lineWidth = read("LineWidth", 1);
    m_shadowColor = colourOf(read("ShadowColor", colourValue(kCaptionText)));
    m_backColor = colourOf(read("BackColor", colourValue(kButtonFace)));
    m_colorSwapByClick = read("ColorSwapByClick", true).toBool();
    m_caption = read("Caption", QStringLiteral("Caption")).toString();
    m_font3D = eFont3D(read("Font3D", 0).toInt());
    m_fontAlignment = eTextAlignment(read("FontAlignment", 7).toInt());
    m_pictureAlignment = eAlignment(read("PictureAlignment", 1).toInt());
    m_buttonMode = eButtonMode(read("ButtonMode", 1).toInt());

    // The font object first; the single entries after it override it.
    const QVariant fontValue = read("Font", ambientFont());
    QFont f = ambientFont();
    // A Font entry may hold a QFont or its string form. Anything else leaves the ambient font.
    if (fontValue.typeId() == QMetaType::QFont)
        f = fontValue.value<QFont>();
    else if (fontValue.typeId() == QMetaType::QString)
        f.fromString(fontValue.toString());
    // The single entries reset these attributes even when they are absent. So a stored Font naming
    // another family ends up as Arial at 10 points unless FontName and FontSize entries are
    // present too.
    f.setBold(read("FontBold", false).toBool());
    f.setItalic(read("FontItalic", false).toBool());
    f.setFamily(read("FontName", QStringLiteral("Arial")).toString());
    const double points = read("FontSize", 10.0f).toDouble();
    // A zero, negative or NaN size fails points > 0, so the size from the Font entry stays.
    if (points > 0)
        f.setPointSizeF(points);
    else
        qWarning("cmdMM: stored font size %g ignored, it must be above 0", points);
    f.setStrikeOut(read("FontStrikethru", false).toBool());
    // Without an entry, the invalid QVariant reads as false, so text is drawn opaque.
    m_fontTransparent = read("FontTransparent", {}).toBool();
    f.setUnderline(read("FontUnderline", false).toBool());
    QWidget::setFont(f);

    m_fontForeColor = colourOf(read("FontForeColor", colourValue(0)));
    m_fontShadowColor = colourOf(read("FontShadowColor", colourValue(kCaptionText)));
    m_pictureGrey = KnobbyPicture::fromBytes(read("Picturegrey", QByteArray()).toByteArray());
    m_pictureDisabled =
        KnobbyPicture::fromBytes(read("PictureDisabled", QByteArray()).toByteArray());
    // Without an entry the control comes up disabled.
    QWidget::setEnabled(read("Enabled", {}).toBool());
    m_pictureMove = KnobbyPicture::fromBytes(read("PictureMove", QByteArray()).toByteArray());
    m_rotMinX = read("RotMinX", 0).toInt();
    m_rotMinY = read("RotMinY", 0).toInt();
    m_rotDegree = read("RotDegree", 90).toInt();
    m_font3DDistance = read("Font3DDistance", 1).toInt();
    m_fontPressMove = read("FontPressMove", 1).toInt();
    m_value = read("Value", false).toBool();
    m_appearance = eAppearance(read("Appearance", 1).toInt());
    m_focusRect = read("FocusRect", false).toBool();
    // A hand-edited store gets the same range rule as the property.
    m_inOutDistance = inOutDistanceFrom(read("InOutDistance", 0).toInt());
    m_innerLineWidth = read("InnerLineWidth", 1).toInt();
    m_mousePointer = read("MousePointer", 0).toInt();
    m_mouseIcon = KnobbyPicture::fromBytes(read("MouseIcon", QByteArray()).toByteArray());
    // Runs after both MousePointer and MouseIcon are read, because pointer 99 needs the icon.
    applyMousePointer();

    m_dc->setBkColor(ApiDecs::ToRgb(m_backColor, palette()));
    m_dc->setBkMode(m_fontTransparent ? GdiDc::TRANSPARENT : GdiDc::OPAQUE);
    RequestRedraw();
}

void cmdMM::save(PropertyBag &bag) const
{
    const auto write = [&](const char *name, const QVariant &value, const QVariant &def) {
        bag.WriteProperty(QLatin1String(name), value, def);
    };
    // Writes every property under the name and default that load reads. The font goes out both
    // whole and as single entries, and load applies the single entries after the whole one.
    const QFont f = font();
    write("ColorDisabled", colourValue(m_colorDisabled), colourValue(kGreyText));
    write("ForeColor", colourValue(m_foreColor), colourValue(0));
    write("BorderStyle", int(m_borderStyle), 0);
    write("Figure", int(m_figure), 9);
    write("LineStyle", int(m_lineStyle), 0);
    write("LineWidth", m_lineWidth, 1);
    write("ShadowColor", colourValue(m_shadowColor), colourValue(kCaptionText));
    write("BackColor", colourValue(m_backColor), colourValue(kButtonFace));
    write("ColorSwapByClick", m_colorSwapByClick, true);
    write("Caption", m_caption, QStringLiteral("Caption"));
    write("Font3D", int(m_font3D), 0);
    write("FontAlignment", int(m_fontAlignment), 7);
    write("PictureAlignment", int(m_pictureAlignment), 1);
    write("ButtonMode", int(m_buttonMode), 1);
    write("Font", f, ambientFont());
    write("FontBold", f.bold(), false);
    write("FontItalic", f.italic(), false);
    write("FontName", f.family(), QStringLiteral("Arial"));
    write("FontSize", FontSize(), 10.0f);
    write("FontStrikethru", f.strikeOut(), false);
    write("FontTransparent", m_fontTransparent, {});
    write("FontUnderline", f.underline(), false);
    write("FontForeColor", colourValue(m_fontForeColor), colourValue(0));
    write("FontShadowColor", colourValue(m_fontShadowColor), colourValue(kCaptionText));
    write("Picturegrey", m_pictureGrey.toBytes(), QByteArray());
    write("PictureDisabled", m_pictureDisabled.toBytes(), QByteArray());
    write("Enabled", isEnabled(), {});
    write("PictureMove", m_pictureMove.toBytes(), QByteArray());
    write("RotMinX", m_rotMinX, 0);
    write("RotMinY", m_rotMinY, 0);
    write("RotDegree", m_rotDegree, 90);
    write("Font3DDistance", m_font3DDistance, 1);
    write("FontPressMove", m_fontPressMove, 1);
    write("Value", m_value, false);
    write("Appearance", int(m_appearance), 1);
    write("FocusRect", m_focusRect, false);
    write("InOutDistance", m_inOutDistance, 0);
    write("InnerLineWidth", m_innerLineWidth, 1);
    write("MousePointer", m_mousePointer, 0);
    write("MouseIcon", m_mouseIcon.toBytes(), QByteArray());
}

void cmdMM::terminate()
{
    // Stops hover polling and drops every picture. Reapplying the pointer means pointer 99 no
    // longer finds an icon and unsets the cursor.
    m_timerCtl->stop();
    m_pictureGrey = {};
    m_pictureDisabled = {};
    m_pictureMove = {};
    m_mouseIcon = {};
    applyMousePointer();
}

// ------------------------------------------------------------------- ambient

void cmdMM::setAmbientUserMode(bool userMode)
{
    if (m_userMode == userMode)
        return;
    m_userMode = userMode;
    // In design mode there is no hover polling. mouseMoveEvent starts the timer again on the next
    // move.
    if (!m_userMode)
        m_timerCtl->stop();
    RequestRedraw();
}

QFont cmdMM::ambientFont() const
{
    // An explicitly set ambient font wins, then the parent's font, then the application font.
    if (m_hasAmbientFont)
        return m_ambientFont;
    if (parentWidget())
        return parentWidget()->font();
    return QApplication::font();
}

void cmdMM::setAmbientFont(const QFont &font)
{
    m_ambientFont = font;
    m_hasAmbientFont = true;
}

// ---------------------------------------------------------------- properties

void cmdMM::changed(const char *name, bool redraw)
{
    // Every setter comes through here, so PropertyChanged fires even when the value is unchanged.
    emit PropertyChanged(QLatin1String(name));
    if (redraw)
        RequestRedraw();
}

void cmdMM::setForeColor(OleColor colour)
{
    m_foreColor = colour;
    changed("ForeColor", true);
}

void cmdMM::setBorderStyle(eBorder border)
{
    m_borderStyle = border;
    // The border belongs to the window, which repaints its frame itself.
    update();
    changed("BorderStyle", false);
}

void cmdMM::setFigure(eFigure figure)
{
    m_figure = figure;
    changed("Figure", true);
}

void cmdMM::setLineStyle(eLineStyle style)
{
    m_lineStyle = style;
    changed("LineStyle", true);
}

void cmdMM::setLineWidth(const QVariant &width)
{
    // Stored as given. paintSurface converts it with toInt and bounds it, so a non-numeric value
    // draws with width 0.
    m_lineWidth = width;
    changed("LineWidth", true);
}

qintptr cmdMM::hdc() const
{
    // The dc's address serves as the handle. The dc is owned by m_dc, so the handle lasts as long
    // as this widget.
    return reinterpret_cast<qintptr>(m_dc.get());
}

qintptr cmdMM::hwnd() const
{
    // Returns 0 while no native window exists.
    return qintptr(internalWinId());
}

void cmdMM::setShadowColor(OleColor colour)
{
    m_shadowColor = colour;
    changed("ShadowColor", true);
}

void cmdMM::setBackColor(OleColor colour)
{
    m_backColor = colour;
    // The dc is updated at once, although paintSurface sets the background again on every paint.
    m_dc->setBkColor(ApiDecs::ToRgb(colour, palette()));
    changed("BackColor", true);
}

void cmdMM::setColorDisabled(OleColor colour)
{
    m_colorDisabled = colour;
    changed("ColorDisabled", true);
}

void cmdMM::setAppearance(eAppearance appearance)
{
    m_appearance = appearance;
    // In user mode the timer starts, so the new appearance is checked against the cursor within
    // one interval.
    if (m_userMode)
        m_timerCtl->start(kHoverInterval);
    else
        m_timerCtl->stop();
    changed("Appearance", true);
}

void cmdMM::setColorSwapByClick(bool swap)
{
    m_colorSwapByClick = swap;
    // No redraw is needed, because the flag only matters on the next press.
    changed("ColorSwapByClick", false);
}

void cmdMM::setCaption(const QString &caption)
{
    m_caption = caption;
    changed("Caption", true);
}

void cmdMM::setFont3D(eFont3D font3D)
{
    m_font3D = font3D;
    changed("Font3D", true);
}

void cmdMM::setFontAlignment(eTextAlignment alignment)
{
    m_fontAlignment = alignment;
    changed("FontAlignment", true);
}

void cmdMM::setPictureAlignment(eAlignment alignment)
{
    m_pictureAlignment = alignment;
    changed("PictureAlignment", true);
}

void cmdMM::setButtonMode(eButtonMode mode)
{
    m_buttonMode = mode;
    changed("ButtonMode", true);
}

void cmdMM::setFont(const QFont &font)
{
    // QWidget::setFont also raises FontChange, which requests a redraw through changeEvent. The
    // update calls merge into one paint.
    QWidget::setFont(font);
    changed("Font", true);
}

bool cmdMM::FontBold() const
{
    return font().bold();
}

void cmdMM::setFontBold(bool bold)
{
    // Copies the whole font and changes one attribute, so the other attributes are kept.
    QFont f = font();
    f.setBold(bold);
    QWidget::setFont(f);
    changed("FontBold", true);
}

bool cmdMM::FontItalic() const
{
    return font().italic();
}

void cmdMM::setFontItalic(bool italic)
{
    QFont f = font();
    f.setItalic(italic);
    QWidget::setFont(f);
    changed("FontItalic", true);
}

bool cmdMM::FontStrikethru() const
{
    return font().strikeOut();
}

void cmdMM::setFontStrikethru(bool strikeOut)
{
    QFont f = font();
    f.setStrikeOut(strikeOut);
    QWidget::setFont(f);
    changed("FontStrikethru", true);
}

bool cmdMM::FontUnderline() const
{
    return font().underline();
}

void cmdMM::setFontUnderline(bool underline)
{
    QFont f = font();
    f.setUnderline(underline);
    QWidget::setFont(f);
    changed("FontUnderline", true);
}

QString cmdMM::FontName() const
{
    return font().family();
}

void cmdMM::setFontName(const QString &name)
{
    QFont f = font();
    f.setFamily(name);
    QWidget::setFont(f);
    changed("FontName", true);
}

float cmdMM::FontSize() const
{
    const QFont f = font();
    if (f.pointSizeF() > 0)
        return float(f.pointSizeF());
    // A pixel-sized font reports -1 points, so its size is converted: 16 px at 96 dpi is 12
    // points.
    return float(f.pixelSize() * 72.0 / logicalDpiY());
}

void cmdMM::setFontSize(float points)
{
    // The test is written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(points > 0)) {
        qWarning("cmdMM: font size %g refused, it must be above 0", double(points));
        return;
    }
    QFont f = font();
    f.setPointSizeF(points);
    QWidget::setFont(f);
    changed("FontSize", true);
}

void cmdMM::setFontTransparent(bool transparent)
{
    m_fontTransparent = transparent;
    m_dc->setBkMode(transparent ? GdiDc::TRANSPARENT : GdiDc::OPAQUE);
    changed("FontTransparent", true);
}

void cmdMM::setFontForeColor(OleColor colour)
{
    m_fontForeColor = colour;
    changed("FontForeColor", true);
}

void cmdMM::setFontShadowColor(OleColor colour)
{
    m_fontShadowColor = colour;
    changed("FontShadowColor", true);
}

void cmdMM::setPictureGrey(const KnobbyPicture &picture)
{
    m_pictureGrey = picture;
    changed("PictureGrey", true);
}

void cmdMM::setPictureDisabled(const KnobbyPicture &picture)
{
    m_pictureDisabled = picture;
    changed("PictureDisabled", true);
}

void cmdMM::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    changed("Enabled", true);
}

void cmdMM::setPictureMove(const KnobbyPicture &picture)
{
    m_pictureMove = picture;
    // No redraw: the move picture only shows while the mouse is over the control, and hoverTick
    // repaints on entering and leaving.
    changed("PictureMove", false);
}

void cmdMM::setRotMinX(int x)
{
    m_rotMinX = x;
    changed("RotMinX", true);
}

void cmdMM::setRotMinY(int y)
{
    m_rotMinY = y;
    changed("RotMinY", true);
}

void cmdMM::setRotDegree(int degrees)
{
    m_rotDegree = degrees;
    changed("RotDegree", true);
}

void cmdMM::setFont3DDistance(int distance)
{
    m_font3DDistance = distance;
    changed("Font3DDistance", true);
}

void cmdMM::setFontPressMove(int move)
{
    m_fontPressMove = move;
    changed("FontPressMove", true);
}

void cmdMM::setValue(bool value)
{
    m_value = value;
    // A Bijschrift button does not repaint when its value changes.
    changed("Value", m_buttonMode != eButtonMode::Bijschrift);
}

void cmdMM::setFocusRect(bool focusRect)
{
    m_focusRect = focusRect;
    // No redraw: the outline is drawn only on focus changes and in full paints while focused.
    changed("FocusRect", false);
}

void cmdMM::setInOutDistance(int distance)
{
    m_inOutDistance = inOutDistanceFrom(distance);
    changed("InOutDistance", true);
}

void cmdMM::setInnerLineWidth(int width)
{
    m_innerLineWidth = width;
    changed("InnerLineWidth", true);
}

void cmdMM::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    applyMousePointer();
    changed("MousePointer", false);
}

void cmdMM::setMouseIcon(const KnobbyPicture &icon)
{
    m_mouseIcon = icon;
    applyMousePointer();
    changed("MouseIcon", false);
}

void cmdMM::applyMousePointer()
{
    // Indexed by pointer number. Index 0 is never used, because 0 and out-of-range numbers unset
    // the cursor and take the parent's.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    // Pointer 99 without an icon falls through to unsetCursor.
    if (m_mousePointer == 99 && m_mouseIcon.hasHandle()) {
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon.image())));
    } else if (m_mousePointer > 0 && m_mousePointer < int(std::size(shapes))) {
        setCursor(shapes[m_mousePointer]);
    } else {
        unsetCursor();
    }
}

int cmdMM::hoverInterval() const
{
    return m_timerCtl->isActive() ? m_timerCtl->interval() : 0;
}

QSize cmdMM::sizeHint() const
{
    // Example: a caption 60 pixels wide in a font 16 high gives 84 by 28. A short caption still
    // gets at least 75 by 25.
    const QFontMetrics fm(font());
    return QSize(std::max(75, fm.horizontalAdvance(m_caption) + 24),
                 std::max(25, fm.height() + 12));
}

// ------------------------------------------------------------------- drawing

void cmdMM::RequestRedraw()
{
    // m_redrawRequests only counts the requests. Several requests before the next paint still give
    // one paint, because update calls merge.
    ++m_redrawRequests;
    m_redrawPending = true;
    update();
}

void cmdMM::paintSurface()
{
    // Each paint trims the tool-tip first, so the padding never accumulates.
    const QString tip = trimSpaces(toolTip());
    // A non-empty tip is padded with one space on each side, so "  Save" becomes " Save ". An
    // empty tip stays empty, and setToolTip runs only when the text differs.
    const QString shown = tip.isEmpty() ? tip : QLatin1Char(' ') + tip + QLatin1Char(' ');
    if (toolTip() != shown)
        setToolTip(shown);

    m_redrawPending = false;
    const QSize size = surfaceSize();
    // The image is reallocated only when the size changes, and the dc is then pointed at the new
    // image.
    if (m_surface.size() != size) {
        m_surface = QImage(size, QImage::Format_RGB32);
        m_dc->setTarget(&m_surface);
    }
    // A zero width or height gives a null image, and nothing is drawn.
    if (m_surface.isNull())
        return;
    const QPalette pal = palette();
    const ApiDecs::GdiRect r{0, 0, size.width() + 1, size.height()};
    m_dc->selectFont(font());
    m_dc->setBkColor(ApiDecs::ToRgb(m_backColor, pal));
    // Layers are drawn in order: background, figure, picture, caption and focus outline, each over
    // the last.
    m_surface.fill(colorFromRef(ApiDecs::ToRgb(m_backColor, pal)));

    const int w = boundedWidth(m_lineWidth.toInt());
    ApiDecs::DrawFigure(*m_dc, r, int(m_lineStyle), int(m_figure), w, m_shadowColor, m_foreColor,
                        kCorner, int(m_appearance), m_mouseOver, m_userMode,
                        boundedWidth(m_inOutDistance), boundedWidth(m_innerLineWidth), pal);

    const bool enabled = isEnabled();
    const KnobbyPicture *picture = nullptr;
    // Picture priority: first the move picture, when hovered, enabled and Value is false. Next the
    // disabled picture, when disabled. Last the grey picture. If none of these is loaded, no
    // picture is drawn.
    if (!m_value && enabled && m_mouseOver && m_pictureMove.hasHandle())
        picture = &m_pictureMove;
    else if (!enabled && m_pictureDisabled.hasHandle())
        picture = &m_pictureDisabled;
    else if (m_pictureGrey.hasHandle())
        picture = &m_pictureGrey;
    if (picture) {
        const QSize px = picture->pixelSize(m_surface.logicalDpiX(), m_surface.logicalDpiY());
        ApiDecs::DrawPicture(*m_dc, r, *picture, int(m_pictureAlignment), px.width(), px.height(),
                             w);
    }

    // A disabled control draws its caption in m_colorDisabled instead of m_fontForeColor.
    ApiDecs::DrawCaption(*m_dc, r, font(), int(m_fontAlignment),
                         enabled ? m_fontForeColor : m_colorDisabled, m_fontShadowColor,
                         int(m_font3D), m_caption, m_rotDegree, m_rotMinX, m_rotMinY,
                         m_font3DDistance, pal, m_surface.logicalDpiY());

    // While focused, a full paint draws the outline again in not-xor mode, so the surface matches
    // what toggleFocusOutline left on it.
    if (m_focusRect && m_hasFocus) {
        const int previous = m_dc->setRop2(GdiDc::R2_NOTXORPEN);
        ApiDecs::DrawFocusOutline(*m_dc, {1, 1, size.width() - 1, size.height() - 1}, int(m_figure),
                                  0, kCorner, pal);
        m_dc->setRop2(previous);
    }
}

void cmdMM::paintEvent(QPaintEvent *)
{
    // A simple border takes one pixel on each side, and the surface is drawn inside it at 1,1.
    const int border = m_borderStyle == eBorder::Eenvoudig ? 1 : 0;
    // Every paint draws the control afresh, except one that only has to show
    // what was just drawn onto the surface directly (focus outline, hover).
    if (m_redrawPending || !m_directDrawn || m_surface.size() != surfaceSize())
        paintSurface();
    // The next paint redraws in full unless showDirectDrawing sets the flag again.
    m_directDrawn = false;
    QPainter p(this);
    if (border) {
        p.setPen(colorFromRef(ApiDecs::ToRgb(kWindowFrame, palette())));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    p.drawImage(border, border, m_surface);
}

void cmdMM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RequestRedraw();
}

void cmdMM::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        // These change what the surface shows, so the next paint redraws it.
        RequestRedraw();
        break;
    default:
        break;
    }
}

// Draws the outline onto the surface in not-xor mode; a second call at the
// same place takes it away again.
void cmdMM::toggleFocusOutline(bool hasFocus)
{
    // With FocusRect off, m_hasFocus is not updated either.
    if (!m_focusRect)
        return;
    // A pending full paint runs first, so the outline lands on current pixels.
    if (m_redrawPending || m_surface.size() != surfaceSize())
        paintSurface();
    const QSize size = m_surface.size();
    const int previous = m_dc->setRop2(GdiDc::R2_NOTXORPEN);
    ApiDecs::DrawFocusOutline(*m_dc, {1, 1, size.width() - 1, size.height() - 1}, int(m_figure), 0,
                              kCorner, palette());
    // m_hasFocus changes only after drawing. A full paint run above still used the old value, so
    // on focus-in it left no outline and this call adds one; on focus-out it drew the outline and
    // this call removes it.
    m_hasFocus = hasFocus;
    m_dc->setRop2(previous);
    showDirectDrawing();
}

void cmdMM::showDirectDrawing()
{
    m_directDrawn = true;
    update();
}

QPointF cmdMM::surfacePoint(const QPointF &widgetPoint) const
{
    const int border = m_borderStyle == eBorder::Eenvoudig ? 1 : 0;
    // Example: with a border, widget point 10,5 is surface point 9,4.
    return widgetPoint - QPointF(border, border);
}

QSize cmdMM::surfaceSize() const
{
    const int border = m_borderStyle == eBorder::Eenvoudig ? 1 : 0;
    // The size is never negative: a widget 1 pixel wide with a border gives width 0.
    return QSize(std::max(0, width() - 2 * border), std::max(0, height() - 2 * border));
}

void cmdMM::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    toggleFocusOutline(true);
}

void cmdMM::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    toggleFocusOutline(false);
}

// --------------------------------------------------------------------- input

void cmdMM::SwapColors()
{
    // Both colours are read first, because setForeColor already changes m_foreColor. Each setter
    // then emits its own PropertyChanged and redraw request.
    const OleColor fore = m_foreColor;
    const OleColor shadow = m_shadowColor;
    setForeColor(shadow);
    setShadowColor(fore);
}

bool cmdMM::IsCursorOver() const
{
    // Reads the global cursor position, so the check works from the timer even when no move event
    // arrives.
    const QPoint pos = QCursor::pos();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // The window rectangle's right and bottom count as inside.
    return pos.x() >= topLeft.x() && pos.x() <= topLeft.x() + width() && pos.y() >= topLeft.y() &&
           pos.y() <= topLeft.y() + height();
}

void cmdMM::hoverTick()
{
    // While the cursor stays over the control, only the first tick after entering repaints. The
    // first tick outside repaints without the hover look and stops the timer until the next mouse
    // move.
    const bool over = IsCursorOver();
    if (over) {
        m_mouseOver = true;
        if (over != m_lastOver) {
            // Painting here and then calling showDirectDrawing lets paintEvent show the new
            // surface without painting it twice.
            paintSurface();
            showDirectDrawing();
        }
    } else {
        m_mouseOver = false;
        paintSurface();
        showDirectDrawing();
        m_timerCtl->stop();
    }
    m_lastOver = over;
}

void cmdMM::pressed()
{
    // A knop sets Value only when it is false, so key repeats swap the colours once. A
    // Wisselschakelaar flips Value and swaps on every press. Other modes do nothing.
    if (m_buttonMode == eButtonMode::knop) {
        if (!m_value) {
            setValue(true);
            if (m_colorSwapByClick)
                SwapColors();
        }
    } else if (m_buttonMode == eButtonMode::Wisselschakelaar) {
        setValue(!m_value);
        if (m_colorSwapByClick)
            SwapColors();
    }
}

void cmdMM::released()
{
    // Only a knop returns to false, swapping the colours back.
    if (m_buttonMode == eButtonMode::knop && m_value) {
        setValue(false);
        if (m_colorSwapByClick)
            SwapColors();
    }
}

void cmdMM::mousePressEvent(QMouseEvent *event)
{
    // Clearing the double-click flag lets this press end in a Click.
    m_afterDoubleClick = false;
    m_pressedInside = true;
    // pressed runs before MouseDown is emitted, so handlers already see the new Value.
    pressed();
    int button = buttonState(event->button());
    int shift = shiftState(event->modifiers());
    // Coordinates are relative to the surface, inside any border.
    const QPointF at = surfacePoint(event->position());
    float x = float(at.x());
    float y = float(at.y());
    emit MouseDown(button, shift, x, y);
    if (m_buttonMode != eButtonMode::Bijschrift)
        RequestRedraw();
}

void cmdMM::mouseReleaseEvent(QMouseEvent *event)
{
    released();
    int button = buttonState(event->button());
    int shift = shiftState(event->modifiers());
    const QPointF at = surfacePoint(event->position());
    float x = float(at.x());
    float y = float(at.y());
    emit MouseUp(button, shift, x, y);
    if (m_buttonMode != eButtonMode::Bijschrift)
        RequestRedraw();
    // A click is a press and a release on the control; the release that ends
    // a double click raises none.
    const bool click =
        m_pressedInside && !m_afterDoubleClick && rect().contains(event->position().toPoint());
    m_pressedInside = false;
    m_afterDoubleClick = false;
    if (click)
        emit Click();
}

void cmdMM::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click is reported as the double click only.
    m_afterDoubleClick = true;
    // Neither pressed nor MouseDown runs for this press. m_pressedInside is set, but the
    // double-click flag stops the next release from raising Click.
    m_pressedInside = true;
    emit DblClick();
}

void cmdMM::mouseMoveEvent(QMouseEvent *event)
{
    // Started when the mouse comes in, not again on every move: a restart
    // per move would keep the hover look away while the mouse moves on.
    if (!m_timerCtl->isActive())
        m_timerCtl->start(kHoverInterval);
    // buttons() gives every button held during the move, unlike button() in press and release.
    int button = buttonState(event->buttons());
    int shift = shiftState(event->modifiers());
    const QPointF at = surfacePoint(event->position());
    float x = float(at.x());
    float y = float(at.y());
    emit MouseMove(button, shift, x, y);
}

void cmdMM::keyPressEvent(QKeyEvent *event)
{
    int keyCode = virtualKey(event);
    int shift = shiftState(event->modifiers());
    // A held key repeats the key-down (and so the click), not the press.
    pressed();
    emit KeyDown(keyCode, shift);
    // Space and Enter raise Click on every key-down, repeats included.
    if (keyCode == 32 || keyCode == 13)
        emit Click();
    if (m_buttonMode != eButtonMode::Bijschrift)
        RequestRedraw();
    const QString text = event->text();
    // KeyPress gets the first UTF-16 code unit, and only for keys that produce text.
    if (!text.isEmpty() && text.at(0).unicode() != 0) {
        int keyAscii = text.at(0).unicode();
        emit KeyPress(keyAscii);
    }
    // Keys the button does not act on go on to the form (its function keys, Escape).
    event->setAccepted(keyCode == 32 || keyCode == 13);
}

void cmdMM::keyReleaseEvent(QKeyEvent *event)
{
    // Some window systems send a release between repeats of a held key; the
    // key is still down then.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    int keyCode = virtualKey(event);
    int shift = shiftState(event->modifiers());
    // The real release ends a knop press and raises KeyUp. As on press, only Space and Enter are
    // accepted.
    released();
    emit KeyUp(keyCode, shift);
    if (m_buttonMode != eButtonMode::Bijschrift)
        RequestRedraw();
    event->setAccepted(keyCode == 32 || keyCode == 13);
}
