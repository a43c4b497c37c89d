/*
 * Builds a demonstration window that lays out many cmdMM controls in a seven-column grid under
 * bold headings, covering each figure, caption alignment, mode, state, line style, picture
 * placement and rotation. Each control is made by addButton at a fixed size with Normaal
 * appearance, then tuned through its property setters, and enum names for captions come from
 * Q_ENUM via nameOf. Once all are placed, the constructor measures every caption with captionWidth
 * and gives all controls one common width so the grid columns match.
 */
#include "gallerywindow.h"

#include "cmdmm.h"

#include <QGridLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>

#include <algorithm>

namespace {

// Starting cell size; the constructor's final pass may widen every control but keeps the height of
// 46.
constexpr QSize kButtonSize(138, 46);

// valueToKey returns null for a number with no name, which fromLatin1 turns into an empty string,
// so an out-of-range cast gives an empty caption.
template <typename Enum> QString nameOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// No parent is given: addWidget reparents the control to the window that owns the grid, which then
// deletes it.
cmdMM *addButton(QGridLayout *grid, int row, int column, const QString &caption)
{
    auto *button = new cmdMM;
    button->setCaption(caption);
    // A flat button would hide its figure until hovered; the gallery shows them all.
    button->setAppearance(cmdMM::eAppearance::Normaal);
    button->setFixedSize(kButtonSize);
    grid->addWidget(button, row, column);
    return button;
}

void addHeading(QGridLayout *grid, int row, const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    // A column span of -1 stretches the heading to the last column of the row.
    grid->addWidget(label, row, 0, 1, -1);
}

} // namespace

// Transparent fill first, so only the circle and the square inside it are opaque in the 16 by 16
// picture.
QImage GalleryWindow::samplePicture()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(QColor(30, 120, 200));
    p.drawEllipse(1, 1, 13, 13);
    p.setBrush(QColor(250, 200, 40));
    p.drawRect(5, 5, 5, 5);
    return image;
}

GalleryWindow::GalleryWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Knobby gallery"));
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    // index / columns adds rows and index % columns picks the column: figure 9 goes one row down,
    // column 2.
    constexpr int columns = 7;
    int row = 0;

    addHeading(grid, row++, QStringLiteral("Figures (ForeColor black, ShadowColor caption text)"));
    // Twelve figures fill seven cells and then five, which is why row grows by two after the loop.
    for (int figure = 0; figure <= 11; ++figure) {
        const auto f = cmdMM::eFigure(figure);
        cmdMM *b = addButton(grid, row + figure / columns, figure % columns,
                             QStringLiteral("%1 %2").arg(figure).arg(nameOf(f)));
        b->setFigure(f);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        if (figure >= 5 && figure <= 7)
            b->setLineWidth(2);
        // The two InOut figures get InOutDistance 2 and LineWidth 1.
        if (figure >= 10) {
            b->setInOutDistance(2);
            b->setLineWidth(1);
        }
    }
    row += 2;

    addHeading(grid, row++, QStringLiteral("Caption alignments"));
    // Thirteen alignments again take two rows: 0 to 6 and 7 to 12.
    for (int a = 0; a <= 12; ++a) {
        const auto alignment = cmdMM::eTextAlignment(a);
        QString caption = nameOf(alignment);
        // Longer captions for the wrapping variants, so the wrap is visible in a cell.
        if (a >= 9 && a <= 11)
            caption = QStringLiteral("%1 wraps over lines").arg(caption);
        cmdMM *b = addButton(grid, row + a / columns, a % columns, caption);
        b->setFontAlignment(alignment);
        if (alignment == cmdMM::eTextAlignment::Rotatie) {
            b->setCaption(QStringLiteral("Rot 30"));
            b->setRotDegree(30);
        }
    }
    row += 2;

    addHeading(grid, row++, QStringLiteral("Modes, 3D captions, states and line styles"));
    {
        // Running column for this seven-cell row; it reaches 7 after the Disabled control.
        int c = 0;
        cmdMM *b = addButton(grid, row, c++, QStringLiteral("Bijschrift"));
        b->setButtonMode(cmdMM::eButtonMode::Bijschrift);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b = addButton(grid, row, c++, QStringLiteral("knop"));
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b = addButton(grid, row, c++, QStringLiteral("knop pressed"));
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setValue(true);
        b->SwapColors();
        b = addButton(grid, row, c++, QStringLiteral("Wisselschakelaar on"));
        b->setCaption(QStringLiteral("Wissel on"));
        b->setButtonMode(cmdMM::eButtonMode::Wisselschakelaar);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setValue(true);
        b->SwapColors();
        b = addButton(grid, row, c++, QStringLiteral("Verhoogd"));
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setFont3D(cmdMM::eFont3D::Verhoogd);
        b->setFontSize(12);
        b->setFontShadowColor(0x00A0A0A0);
        b = addButton(grid, row, c++, QStringLiteral("Verlaagd"));
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setFont3D(cmdMM::eFont3D::Verlaagd);
        b->setFontSize(12);
        b->setFontShadowColor(0x00A0A0A0);
        b = addButton(grid, row, c++, QStringLiteral("Disabled"));
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setEnabled(false);
        ++row;
        // The five line styles take columns 0 to 4 of the next row, leaving columns 5 and 6 for
        // the last two controls.
        for (int style = 0; style <= 4; ++style) {
            // One-pixel bevel lines show the dash patterns; wider pens are solid.
            const auto ls = cmdMM::eLineStyle(style);
            b = addButton(grid, row, style, nameOf(ls));
            b->setFigure(cmdMM::eFigure::InOut_Outset);
            b->setLineStyle(ls);
            b->setLineWidth(2);
            b->setInOutDistance(2);
            b->setForeColor(0x00804000);
            b->setShadowColor(0x000000C0);
            b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        }
        b = addButton(grid, row, 5, QStringLiteral("Flat3D, designer"));
        b->setAppearance(cmdMM::eAppearance::Flat3D);
        // False puts this one control in design mode while the others stay in user mode.
        b->setAmbientUserMode(false);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b = addButton(grid, row, 6, QStringLiteral("Coloured"));
        b->setBackColor(0x00C0E0FF);
        b->setForeColor(0x00FFFFFF);
        b->setShadowColor(0x00404080);
        b->setFontForeColor(0x00800000);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenMidden);
        b->setLineWidth(3);
        ++row;
    }

    addHeading(grid, row++, QStringLiteral("Picture placements (bitmap; last: icon)"));
    const QImage picture = samplePicture();
    // Placements 7 and 8 spill to the second row at columns 0 and 1, so the icon control takes
    // column 2 there.
    for (int a = 0; a <= 8; ++a) {
        const auto alignment = cmdMM::eAlignment(a);
        cmdMM *b = addButton(grid, row + a / columns, a % columns, QString());
        b->setPictureGrey(KnobbyPicture::bitmap(picture));
        b->setPictureAlignment(alignment);
        // a / 3 == 2 below picks the Onder placements 6 to 8, whose caption then moves to the top;
        // for a = 7 that gives BovenMidden, for a = 1 OnderMidden.
        b->setCaption(nameOf(alignment));
        // Keep the caption clear of the picture it names.
        b->setFontAlignment(a / 3 == 2 ? cmdMM::eTextAlignment::BovenMidden
                                       : cmdMM::eTextAlignment::OnderMidden);
    }
    {
        cmdMM *b = addButton(grid, row + 1, 2, QStringLiteral("Icon"));
        b->setPictureGrey(KnobbyPicture::icon(picture));
        b->setPictureAlignment(cmdMM::eAlignment::MiddenLinks);
        b->setFontAlignment(cmdMM::eTextAlignment::MiddenRechts);
    }
    row += 2;

    addHeading(grid, row++, QStringLiteral("Rotated captions"));
    // Seven angles fill exactly one row of seven columns.
    const int degrees[] = {0, 45, 90, 135, 180, 270, 315};
    for (int i = 0; i < int(std::size(degrees)); ++i) {
        cmdMM *b = addButton(grid, row, i, QStringLiteral("%1°").arg(degrees[i]));
        b->setFontAlignment(cmdMM::eTextAlignment::Rotatie);
        b->setRotDegree(degrees[i]);
        b->setFontSize(11);
    }

    // One cell width for all, wide enough for the longest caption: a line
    // of a one-line caption, a word of one that wraps.
    int width = kButtonSize.width();
    // findChildren searches all descendants, so every cmdMM in the grid is measured; the headings
    // are QLabels and are not.
    for (const cmdMM *b : findChildren<cmdMM *>())
        width = std::max(width, captionWidth(*b) + kCaptionMargin);
    // A second pass, because the common width is known only after every caption is measured.
    for (cmdMM *b : findChildren<cmdMM *>())
        b->setFixedSize(width, kButtonSize.height());
}

// Rotatie returns 0 so rotated captions never widen the cells; the wrapping alignments measure
// each space-separated word and the rest measure the whole caption as one line.
int GalleryWindow::captionWidth(const cmdMM &button)
{
    const auto alignment = int(button.FontAlignment());
    if (alignment == int(cmdMM::eTextAlignment::Rotatie))
        return 0;
    const QFontMetrics metrics(button.font());
    // The >= test also covers Rotatie, which is why that value returned early above.
    const bool wraps = alignment >= int(cmdMM::eTextAlignment::BovenLinksMeerregelig);
    int widest = 0;
    // SkipEmptyParts drops empty pieces from repeated spaces; an empty caption yields no parts, or
    // a single empty part, and a width of 0 either way.
    const QStringList parts = wraps ? button.Caption().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                    : QStringList{button.Caption()};
    for (const QString &part : parts)
        widest = std::max(widest, metrics.horizontalAdvance(part));
    return widest;
}
