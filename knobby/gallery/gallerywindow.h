#pragma once

#include <QImage>
#include <QWidget>

class QGridLayout;

// One window showing the button in all its looks.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    // A small picture with a clear outline, for the placement rows.
    static QImage samplePicture();
};
