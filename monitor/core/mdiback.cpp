/*
 * Builds the frame window and decides how the program ends. The constructor sizes the frame to the
 * primary screen's work area, keeps that area in twips, and puts the main menu window into a
 * frameless maximized sub-window. Both ways out go through closeEvent: closeWithoutAsking marks
 * the frame as closing and skips the question, while any other close asks first. Each accepted
 * close emits programEnded with the exit code.
 */
#include "mdiback.h"

#include "askyesno.h"
#include "dialogstate.h"
#include "frmmenu.h"
#include "racestate.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace zpv {

namespace {
// Fixed ratio used for the twips values, whatever the screen's real density is.
constexpr float TwipsPerPixel = 15.0f;
}

mdiBack::mdiBack(RaceState &state, DialogState &dialog, QWidget *parent)
    : QMainWindow(parent), m_dialog(dialog)
{
    setObjectName(QStringLiteral("mdiBack"));
    setWindowTitle(QStringLiteral("Electronic Pigeon Monitor"));

    // Used only when there is no primary screen.
    QRect area(0, 0, 1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    m_workArea = {area.left() * TwipsPerPixel, area.top() * TwipsPerPixel,
                  area.width() * TwipsPerPixel, area.height() * TwipsPerPixel};
    setGeometry(area);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_area);

    m_menu = new frmMenu(state, dialog);
    m_subWindow = m_area->addSubWindow(m_menu, Qt::FramelessWindowHint);
    m_subWindow->showMaximized();
    connect(m_menu, &frmMenu::exitConfirmed, this, [this] { closeWithoutAsking(); });
}

QString mdiBack::closeWithoutAsking()
{
    const QString fault = m_menu->shutdown();
    // Set before close() so that closeEvent neither asks nor saves a second time.
    m_closing = true;
    m_exitCode = fault.isEmpty() ? 0 : 1;
    close();
    return fault;
}

void mdiBack::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        // No ignores the event, so the frame and the lists stay as they are.
        if (!AskYesNo(this, m_dialog, QStringLiteral("Exit Vidirivavi Rezeva Divivov ?"))) {
            event->ignore();
            return;
        }
        // shutdown() saves the lists; a save fault ends the program with status 1.
        m_exitCode = m_menu->shutdown().isEmpty() ? 0 : 1;
        m_closing = true;
    }
    event->accept();
    emit programEnded(m_exitCode);
}

} // namespace zpv
