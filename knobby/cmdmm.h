/*
 * Declares a forms control that draws a 3D push button, toggle switch, caption or decorative
 * figure on a QWidget, with every setting exposed as a Qt property backed by an m_ member whose
 * default is given in place. A host drives it through initNew, load and save against a
 * PropertyBag, and terminate, and feeds it the ambient user mode and font. A private changed
 * helper takes a property name and a redraw flag, and the PropertyChanged signal carries such
 * names to listeners. Painting goes to the persistent m_surface image, with m_redrawPending and
 * m_directDrawn deciding whether the next paint event redraws it or only shows it. Qt mouse, key
 * and focus events are overridden, and form-style signals pass their arguments by reference.
 */
#pragma once

#include "knobby_export.h"
#include "knobbypicture.h"
#include "propertybag.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

// Only pointers to these two types are held (m_timerCtl and m_dc), so forward declarations are
// enough here.
class QTimer;
class GdiDc;

// Colour number: blue, green, red from the high byte down (0x00BBGGRR); with
// the high bit set, the low bits name a system colour (0x8000000F button face).
using OleColor = quint32;

// The three-dimensional button of the forms: push button, toggle switch,
// caption with a 3D look, or a purely decorative 3D line, box or frame.
class KNOBBY_EXPORT cmdMM : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Knobbies.cmdMM")
    Q_CLASSINFO("Library", "Knobbies")

public:
    // Callers cast plain ints onto these enums, as the gallery does by looping figures 0 to 11, so
    // each enum's numbering must stay contiguous from 0.
    enum class eFigure : int
    {
        Geen = 0,
        Lijn3DHorizontaal = 1,
        Lijn3DVerticaal = 2,
        Diagonaal3DNaarOnder = 3,
        Diagonaal3DNaarBoven = 4,
        Box3D = 5,
        RoundRect3D = 6,
        Ellipse3D = 7,
        Inset3D = 8,
        OutSet3D = 9,
        InOut_Inset = 10,
        InOut_Outset = 11
    };
    // Q_ENUM registers the value names with the meta-object system, so QMetaEnum::valueToKey can
    // turn a value into its name, as the gallery's nameOf does for captions.
    Q_ENUM(eFigure)

    enum class eLineStyle : int
    {
        Solid = 0,
        Dash = 1,
        Dot = 2,
        DashDot = 3,
        DashDotDot = 4
    };
    Q_ENUM(eLineStyle)

    enum class eAppearance : int
    {
        Normaal = 0,
        Flat3D = 1
    };
    Q_ENUM(eAppearance)

    enum class eTextAlignment : int
    {
        BovenLinks = 0,
        BovenMidden = 1,
        BovenRechts = 2,
        MiddenLinks = 3,
        MiddenMidden = 4,
        MiddenRechts = 5,
        OnderLinks = 6,
        OnderMidden = 7,
        OnderRechts = 8,
        BovenLinksMeerregelig = 9,
        BovenMiddenMeerregelig = 10,
        BovenRechtsMeerregelig = 11,
        Rotatie = 12
    };
    Q_ENUM(eTextAlignment)

    enum class eAlignment : int
    {
        BovenLinks = 0,
        BovenMidden = 1,
        BovenRechts = 2,
        MiddenLinks = 3,
        MiddenMidden = 4,
        MiddenRechts = 5,
        OnderLinks = 6,
        OnderMidden = 7,
        OnderRechts = 8
    };
    Q_ENUM(eAlignment)

    enum class eFont3D : int
    {
        Geen = 0,
        Verhoogd = 1,
        Verlaagd = 2
    };
    Q_ENUM(eFont3D)

    enum class eButtonMode : int
    {
        Bijschrift = 0,
        knop = 1,
        Wisselschakelaar = 2
    };
    Q_ENUM(eButtonMode)

    enum class eBorder : int
    {
        Geen = 0,
        Eenvoudig = 1
    };
    Q_ENUM(eBorder)

    Q_PROPERTY(OleColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(eBorder BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(eFigure Figure READ Figure WRITE setFigure)
    Q_PROPERTY(eLineStyle LineStyle READ LineStyle WRITE setLineStyle)
    Q_PROPERTY(QVariant LineWidth READ LineWidth WRITE setLineWidth)
    Q_PROPERTY(qintptr hdc READ hdc)
    Q_PROPERTY(qintptr hwnd READ hwnd)
    Q_PROPERTY(OleColor ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(OleColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(OleColor ColorDisabled READ ColorDisabled WRITE setColorDisabled)
    Q_PROPERTY(eAppearance Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(bool ColorSwapByClick READ ColorSwapByClick WRITE setColorSwapByClick)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(eFont3D Font3D READ Font3D WRITE setFont3D)
    Q_PROPERTY(eTextAlignment FontAlignment READ FontAlignment WRITE setFontAlignment)
    Q_PROPERTY(eAlignment PictureAlignment READ PictureAlignment WRITE setPictureAlignment)
    Q_PROPERTY(eButtonMode ButtonMode READ ButtonMode WRITE setButtonMode)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(bool FontTransparent READ FontTransparent WRITE setFontTransparent)
    Q_PROPERTY(OleColor FontForeColor READ FontForeColor WRITE setFontForeColor)
    Q_PROPERTY(OleColor FontShadowColor READ FontShadowColor WRITE setFontShadowColor)
    Q_PROPERTY(KnobbyPicture PictureGrey READ PictureGrey WRITE setPictureGrey)
    Q_PROPERTY(KnobbyPicture PictureDisabled READ PictureDisabled WRITE setPictureDisabled)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(KnobbyPicture PictureMove READ PictureMove WRITE setPictureMove)
    Q_PROPERTY(int RotMinX READ RotMinX WRITE setRotMinX)
    Q_PROPERTY(int RotMinY READ RotMinY WRITE setRotMinY)
    Q_PROPERTY(int RotDegree READ RotDegree WRITE setRotDegree)
    Q_PROPERTY(int Font3DDistance READ Font3DDistance WRITE setFont3DDistance)
    Q_PROPERTY(int FontPressMove READ FontPressMove WRITE setFontPressMove)
    Q_PROPERTY(bool Value READ Value WRITE setValue)
    Q_PROPERTY(bool FocusRect READ FocusRect WRITE setFocusRect)
    Q_PROPERTY(int InOutDistance READ InOutDistance WRITE setInOutDistance)
    Q_PROPERTY(int InnerLineWidth READ InnerLineWidth WRITE setInnerLineWidth)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(KnobbyPicture MouseIcon READ MouseIcon WRITE setMouseIcon)

    // A new control carries the values of a newly placed control.
    explicit cmdMM(QWidget *parent = nullptr);
    // Declared out of line because std::unique_ptr<GdiDc> needs GdiDc to be a complete type where
    // it is destroyed, and only the forward declaration is visible in this header.
    ~cmdMM() override;

    // Life cycle called by the host.
    void initNew();
    void load(const PropertyBag &bag);
    // save is const, so it can assign no member of the control while it writes the bag.
    void save(PropertyBag &bag) const;
    void terminate();

    // Ambient properties of the host. User mode is True at run time and
    // False while a form is designed. Without an ambient font of its own the
    // control takes its parent's font.
    bool ambientUserMode() const { return m_userMode; }
    // m_userMode starts true, so a control built outside a host, as in the gallery, acts as at run
    // time until this is called with false.
    void setAmbientUserMode(bool userMode);
    QFont ambientFont() const;
    void setAmbientFont(const QFont &font);

    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor colour);
    eBorder BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(eBorder border);
    eFigure Figure() const { return m_figure; }
    void setFigure(eFigure figure);
    eLineStyle LineStyle() const { return m_lineStyle; }
    void setLineStyle(eLineStyle style);
    // Stored as a QVariant whose default is the int 1; the gallery passes plain ints such as 2 and
    // 3.
    QVariant LineWidth() const { return m_lineWidth; }
    void setLineWidth(const QVariant &width);
    // hdc and hwnd are read-only properties, given as integers wide enough to hold a handle or
    // pointer, with no setters.
    qintptr hdc() const;
    qintptr hwnd() const;
    OleColor ShadowColor() const { return m_shadowColor; }
    void setShadowColor(OleColor colour);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    OleColor ColorDisabled() const { return m_colorDisabled; }
    void setColorDisabled(OleColor colour);
    eAppearance Appearance() const { return m_appearance; }
    void setAppearance(eAppearance appearance);
    bool ColorSwapByClick() const { return m_colorSwapByClick; }
    void setColorSwapByClick(bool swap);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    eFont3D Font3D() const { return m_font3D; }
    void setFont3D(eFont3D font3D);
    eTextAlignment FontAlignment() const { return m_fontAlignment; }
    void setFontAlignment(eTextAlignment alignment);
    eAlignment PictureAlignment() const { return m_pictureAlignment; }
    void setPictureAlignment(eAlignment alignment);
    eButtonMode ButtonMode() const { return m_buttonMode; }
    void setButtonMode(eButtonMode mode);
    // Font reads QWidget::font() rather than a member; FontBold, FontName and the other
    // Font-prefixed getters without inline bodies have no field of their own in this class.
    QFont Font() const { return font(); }
    void setFont(const QFont &font);
    bool FontBold() const;
    void setFontBold(bool bold);
    bool FontItalic() const;
    void setFontItalic(bool italic);
    bool FontStrikethru() const;
    void setFontStrikethru(bool strikeOut);
    bool FontUnderline() const;
    void setFontUnderline(bool underline);
    QString FontName() const;
    void setFontName(const QString &name);
    float FontSize() const;
    void setFontSize(float points);
    bool FontTransparent() const { return m_fontTransparent; }
    void setFontTransparent(bool transparent);
    OleColor FontForeColor() const { return m_fontForeColor; }
    void setFontForeColor(OleColor colour);
    OleColor FontShadowColor() const { return m_fontShadowColor; }
    void setFontShadowColor(OleColor colour);
    KnobbyPicture PictureGrey() const { return m_pictureGrey; }
    void setPictureGrey(const KnobbyPicture &picture);
    KnobbyPicture PictureDisabled() const { return m_pictureDisabled; }
    void setPictureDisabled(const KnobbyPicture &picture);
    bool Enabled() const { return isEnabled(); }
    // QWidget::setEnabled is not virtual, so this version runs only when called through a cmdMM,
    // not through a QWidget pointer or the base-class slot.
    void setEnabled(bool enabled);
    KnobbyPicture PictureMove() const { return m_pictureMove; }
    void setPictureMove(const KnobbyPicture &picture);
    int RotMinX() const { return m_rotMinX; }
    void setRotMinX(int x);
    int RotMinY() const { return m_rotMinY; }
    void setRotMinY(int y);
    int RotDegree() const { return m_rotDegree; }
    void setRotDegree(int degrees);
    int Font3DDistance() const { return m_font3DDistance; }
    void setFont3DDistance(int distance);
    int FontPressMove() const { return m_fontPressMove; }
    void setFontPressMove(int move);
    bool Value() const { return m_value; }
    // In the gallery the pressed or switched-on look comes from setValue(true) followed by
    // SwapColors.
    void setValue(bool value);
    bool FocusRect() const { return m_focusRect; }
    void setFocusRect(bool focusRect);
    int InOutDistance() const { return m_inOutDistance; }
    void setInOutDistance(int distance);
    int InnerLineWidth() const { return m_innerLineWidth; }
    void setInnerLineWidth(int width);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    KnobbyPicture MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const KnobbyPicture &icon);

    // Internal state that drawing and input share, readable for tests and hosts.
    bool isMouseOver() const { return m_mouseOver; }
    bool hasFocusOutline() const { return m_hasFocus; }
    int hoverInterval() const;
    // How many full redraws were asked for so far.
    int redrawRequests() const { return m_redrawRequests; }

    // Invalidates the whole surface so that the next paint draws it afresh.
    void RequestRedraw();
    // Exchanges ForeColor and ShadowColor through their setters.
    void SwapColors();
    // True when the mouse cursor lies in the window rectangle, edges included.
    bool IsCursorOver() const;

    // The gallery fixes every control's size, so this hint has no effect there.
    QSize sizeHint() const override;

signals:
    // Sent after each change of a stored property, with the property's name.
    void PropertyChanged(const QString &name);

    // Events for the form. Handlers connected directly may change the arguments.
    void Click();
    void DblClick();
    void KeyDown(int &KeyCode, int &Shift);
    void KeyPress(int &KeyAscii);
    void KeyUp(int &KeyCode, int &Shift);
    void MouseDown(int &Button, int &Shift, float &X, float &Y);
    void MouseMove(int &Button, int &Shift, float &X, float &Y);
    void MouseUp(int &Button, int &Shift, float &X, float &Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Takes a property name as a C string and whether the surface needs redrawing; PropertyChanged
    // delivers names as QString.
    void changed(const char *name, bool redraw);
    void paintSurface();
    QSize surfaceSize() const;
    QPointF surfacePoint(const QPointF &widgetPoint) const;
    void showDirectDrawing();
    void toggleFocusOutline(bool hasFocus);
    void hoverTick();
    void applyMousePointer();
    void pressed();
    void released();

    bool m_userMode = true;
    // Tells a host-given m_ambientFont apart from the default-constructed QFont beside it.
    bool m_hasAmbientFont = false;
    QFont m_ambientFont;

    // 0 is RGB black in the 0x00BBGGRR layout, as the gallery's heading for its figure row states.
    OleColor m_foreColor = 0;
    eBorder m_borderStyle = eBorder::Geen;
    eFigure m_figure = eFigure::OutSet3D;
    eLineStyle m_lineStyle = eLineStyle::Solid;
    QVariant m_lineWidth = 1;
    // These three defaults and m_fontShadowColor have the high bit set, so they name system
    // colours rather than fixed RGB values.
    OleColor m_shadowColor = 0x80000009u;
    OleColor m_backColor = 0x8000000Fu;
    OleColor m_colorDisabled = 0x80000011u;
    // Flat3D is the default, so the gallery sets Normaal on its controls to keep their figures
    // visible.
    eAppearance m_appearance = eAppearance::Flat3D;
    bool m_colorSwapByClick = true;
    QString m_caption = QStringLiteral("Caption");
    eFont3D m_font3D = eFont3D::Geen;
    eTextAlignment m_fontAlignment = eTextAlignment::OnderMidden;
    eAlignment m_pictureAlignment = eAlignment::BovenMidden;
    eButtonMode m_buttonMode = eButtonMode::knop;
    bool m_fontTransparent = false;
    OleColor m_fontForeColor = 0;
    OleColor m_fontShadowColor = 0x80000009u;
    KnobbyPicture m_pictureGrey;
    KnobbyPicture m_pictureDisabled;
    KnobbyPicture m_pictureMove;
    int m_rotMinX = 0;
    int m_rotMinY = 0;
    // Default angle for the Rotatie caption alignment; the gallery sets values from 0 to 315.
    int m_rotDegree = 90;
    int m_font3DDistance = 1;
    int m_fontPressMove = 1;
    bool m_value = false;
    bool m_focusRect = false;
    int m_inOutDistance = 0;
    int m_innerLineWidth = 1;
    int m_mousePointer = 0;
    KnobbyPicture m_mouseIcon;

    // Hover state read through isMouseOver; m_lastOver keeps an earlier value beside it, and
    // m_timerCtl starts null.
    bool m_mouseOver = false;
    bool m_lastOver = false;
    bool m_hasFocus = false;
    QTimer *m_timerCtl = nullptr;

    // The surface: its pixels persist between paints, as a window with its
    // own device context does, so the focus outline can be drawn onto it
    // and removed again without a full paint.
    QImage m_surface;
    // Owned solely by the control through unique_ptr and released with it; it starts empty.
    std::unique_ptr<GdiDc> m_dc;
    // A full paint was asked for and has not run yet.
    bool m_redrawPending = true;
    // The surface holds direct drawing that the next paint event only shows.
    bool m_directDrawn = false;
    bool m_afterDoubleClick = false;
    bool m_pressedInside = false;
    // Starts at 0 and is read by redrawRequests.
    int m_redrawRequests = 0;
};
