#include "gallerywindow.h"

#include "cmdmm.h"

#include <QDir>
#include <QtTest>

// The gallery builds and draws every look of the button; its picture goes
// to the screenshot folder for people to look at.
class tst_KnobbyGallery : public QObject
{
    Q_OBJECT

private slots:
    void writesScreenshot();
};

void tst_KnobbyGallery::writesScreenshot()
{
    GalleryWindow window;
    window.adjustSize();
    const QList<cmdMM *> buttons = window.findChildren<cmdMM *>();
    QVERIFY(buttons.size() >= 12 + 13 + 9);
    QList<int> figures;
    for (const cmdMM *b : buttons)
        figures << int(b->Figure());
    for (int figure = 0; figure <= 11; ++figure)
        QVERIFY2(figures.contains(figure), qPrintable(QString::number(figure)));

    // Every caption fits its cell (a wrapping one word by word).
    for (const cmdMM *b : buttons)
        QVERIFY2(GalleryWindow::captionWidth(*b) + 8 <= b->width(), qPrintable(b->Caption()));

    const QImage shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() > 600 && shot.height() > 300);
    const QString dir = qEnvironmentVariable("ZPV_SCREENSHOT_DIR",
                                             QDir::temp().filePath(QStringLiteral("screenshots")));
    QVERIFY(QDir().mkpath(dir));
    const QString path = QDir(dir).filePath(QStringLiteral("knobby-gallery.png"));
    QVERIFY2(shot.save(path), qPrintable(path));
}

QTEST_MAIN(tst_KnobbyGallery)
#include "tst_knobbygallery.moc"
