#pragma once

#include <QImage>
#include <QWidget>

class QGridLayout;
class cmdMM;

// One window showing the button in all its looks.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    // A small picture with a clear outline, for the placement rows.
    static QImage samplePicture();

    // The width the caption of `button` needs on one line (for a caption
    // that wraps, its longest word); 0 for a rotated one.
    static int captionWidth(const cmdMM &button);
    // Room around a caption: bevel, lines and the inner distance.
    static constexpr int kCaptionMargin = 24;
};
