#pragma once

#include <QMainWindow>

#include <array>

class QMdiArea;
class QMdiSubWindow;

namespace zpv {

class RaceState;
struct DialogState;
class frmMenu;

// The frame window: sized to the desktop work area, holding the main window.
// Closing it asks first; No keeps everything running.
class mdiBack : public QMainWindow
{
    Q_OBJECT
public:
    mdiBack(RaceState &state, DialogState &dialog, QWidget *parent = nullptr);

    frmMenu *menu() const { return m_menu; }
    QMdiArea *mdiArea() const { return m_area; }
    // Left, top, width and height of the desktop work area, in twips.
    const std::array<float, 4> &WorkArea() const { return m_workArea; }

    // Ends the program without asking (Exit confirmed, or a quit signal).
    // Saves the lists; returns the fault of that save, empty when it went well.
    QString closeWithoutAsking();

signals:
    // The frame has closed: the program ends with `exitCode`.
    void programEnded(int exitCode);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DialogState &m_dialog;
    QMdiArea *m_area = nullptr;
    QMdiSubWindow *m_subWindow = nullptr;
    frmMenu *m_menu = nullptr;
    std::array<float, 4> m_workArea{};
    bool m_closing = false;
    int m_exitCode = 0;
};

} // namespace zpv
