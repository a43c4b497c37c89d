#pragma once

#include "frmonline.h"
#include "listpages.h"
#include "onlinestate.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zpv::publish {
class LivePublisher;
class PublishLink;
} // namespace zpv::publish

namespace zpv::skyloft {

// The main window, "KLT Internet Manager": one button per list page, the
// online window, and Exit. Below the buttons a line tells what the last
// page procedure did and what online publishing is doing.
class FrmKLT : public QWidget
{
    Q_OBJECT
public:
    // `databasePath` is the race database of the competitors list, fixed
    // here; `releaseFolder` is where the file dialogs open first.
    FrmKLT(const QString &databasePath, const QString &releaseFolder, QWidget *parent = nullptr);
    ~FrmKLT() override;

    QPushButton *Command1() const { return m_command1; } // Competitors List
    QPushButton *Command2() const { return m_command2; } // Exit
    QPushButton *Command3() const { return m_command3; } // Basketing List
    QPushButton *Command4() const { return m_command4; } // Clocking list
    QPushButton *Command5() const { return m_command5; } // Online
    QPushButton *Command6() const { return m_command6; } // Training list
    QList<QPushButton *> buttons() const;

    QString databasePath() const { return m_databasePath; }
    QLabel *lblStatus() const { return m_lblStatus; }
    QLabel *lblOnline() const { return m_lblOnline; }
    OnlineState &onlineState() { return m_online; }
    publish::PublishLink &link() { return *m_link; }
    publish::LivePublisher &live() { return *m_live; }
    frmOnline *onlineWindow() const { return m_frmOnline; }

private:
    void competitorsList();
    void releaseList(pages::PageKind kind);
    void online();
    void onlineSwitched(bool on);

    // The file chosen in the dialog `Dialoog`, or empty when cancelled.
    QString chooseFile(QFileDialog::AcceptMode mode, const QString &extension);
    void setButtonsEnabled(bool enabled);
    void writePage(const QString &chosenName, const QByteArray &bytes, const QString &what);
    void showError(const QString &message);
    void showWarnings(const QStringList &warnings);

    QString m_databasePath;
    QString m_lastFolder;
    OnlineState m_online;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QLabel *m_lblStatus = nullptr;
    QLabel *m_lblOnline = nullptr;
    publish::PublishLink *m_link = nullptr;   // child: kept for the program's lifetime
    publish::LivePublisher *m_live = nullptr; // child
    QPointer<frmOnline> m_frmOnline;
};

} // namespace zpv::skyloft
