/*
 * Builds the main window's six buttons and two status lines, and runs each list page procedure.
 * The competitors page comes from the fixed database, while the basketing, clocking and training
 * pages come from a chosen release file; each is written out as a .htm page through one shared
 * file dialog routine. The buttons are disabled for the length of a procedure so that no other one
 * starts while its dialogs are open. The Online button opens a frmOnline over the shared
 * PublishLink and OnlineState, and that window's switched signal drives the LivePublisher. The
 * link's published and publishFailed signals keep the online line current.
 */
#include "frmklt.h"

#include "frmonline.h"
#include "livepublisher.h"
#include "pagetext.h"
#include "publishlink.h"
#include "publishsettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace zpv::skyloft {

namespace {

const QString Title = QStringLiteral("KLT Internet Manager");

// The busy pointer for the length of a scope.
class BusyPointer
{
public:
    // The wait cursor is pushed on the override stack here and popped in the destructor, so it
    // goes away on every way out of the scope. Copying is deleted so that one push is never popped
    // twice.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// All page buttons share one minimum size so that the two-column grid lines up; the object names
// match the Command1 to Command6 accessors.
QPushButton *pageButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(240, 34);
    return button;
}

// Local clock time for the failure line; the success line uses the time the link itself reports
// instead.
QString now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// m_link is created before m_live because LivePublisher takes the link by reference, and the
// header declares them in that order, which is the order of initialization.
FrmKLT::FrmKLT(const QString &databasePath, const QString &releaseFolder, QWidget *parent)
    : QWidget(parent), m_databasePath(databasePath), m_lastFolder(releaseFolder),
      m_link(new publish::PublishLink(this)), m_live(new publish::LivePublisher(*m_link, this))
{
    setObjectName(QStringLiteral("FrmKLT"));
    setWindowTitle(Title);

    m_command1 = pageButton(this, QStringLiteral("Command1"),
                            QStringLiteral("Internet page / Competitors List"));
    m_command3 = pageButton(this, QStringLiteral("Command3"), QStringLiteral("Basketing List"));
    m_command4 = pageButton(this, QStringLiteral("Command4"), QStringLiteral("Clocking list"));
    m_command6 = pageButton(this, QStringLiteral("Command6"), QStringLiteral("Training list"));
    m_command5 = pageButton(this, QStringLiteral("Command5"), QStringLiteral("Online"));
    m_command2 = pageButton(this, QStringLiteral("Command2"), QStringLiteral("Exit"));
    connect(m_command1, &QPushButton::clicked, this, &FrmKLT::competitorsList);
    connect(m_command3, &QPushButton::clicked, this,
            [this] { releaseList(pages::PageKind::Basketing); });
    connect(m_command4, &QPushButton::clicked, this,
            [this] { releaseList(pages::PageKind::Clocking); });
    connect(m_command6, &QPushButton::clicked, this,
            [this] { releaseList(pages::PageKind::Training); });
    connect(m_command5, &QPushButton::clicked, this, &FrmKLT::online);
    // Exit also closes an open online window. Its closeEvent then acts as Cancel unless it had
    // already finished; the QPointer is null once that window is gone.
    connect(m_command2, &QPushButton::clicked, this, [this] {
        if (m_frmOnline)
            m_frmOnline->close();
        close();
    });

    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblOnline = new QLabel(QStringLiteral("Online: off"), this);
    m_lblOnline->setObjectName(QStringLiteral("lblOnline"));
    m_lblOnline->setWordWrap(true);
    // Selectable so that a long location or error text can be copied from the window.
    m_lblOnline->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    grid->addWidget(m_command1, 0, 0);
    grid->addWidget(m_command3, 0, 1);
    grid->addWidget(m_command4, 1, 0);
    grid->addWidget(m_command6, 1, 1);
    grid->addWidget(m_command5, 2, 0);
    grid->addWidget(m_command2, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(m_lblStatus);
    layout->addWidget(m_lblOnline);
    setMinimumWidth(540);

    // Each successful publish rewrites the online line with the page names, the time and the
    // link's location. A later failure replaces that line until the next success.
    connect(m_link, &publish::PublishLink::published, this,
            [this](const QDateTime &at, const QStringList &names) {
                m_lblOnline->setText(QStringLiteral("Online: %1 published at %2 to %3")
                                         .arg(names.join(QStringLiteral(", ")),
                                              at.time().toString(QStringLiteral("HH:mm:ss")),
                                              m_link->location()));
            });
    connect(m_link, &publish::PublishLink::publishFailed, this,
            [this](const QString &message, int retrySeconds) {
                m_lblOnline->setText(QStringLiteral("Online: publishing failed at %1: %2\nNext "
                                                    "try in %3 s.")
                                         .arg(now(), message)
                                         .arg(retrySeconds));
            });
}

FrmKLT::~FrmKLT() = default;

// The list is in grid reading order, not in number order: Command5 (Online) and Command2 (Exit)
// come last.
QList<QPushButton *> FrmKLT::buttons() const
{
    return {m_command1, m_command3, m_command4, m_command6, m_command5, m_command2};
}

void FrmKLT::setButtonsEnabled(bool enabled)
{
    for (QPushButton *button : buttons())
        button->setEnabled(enabled);
}

// The dialog opens in the last folder used if it still exists. After each accepted choice
// m_lastFolder moves to that file's folder, so the open and save dialogs of one procedure both
// start there. For "htm" the filters are "Internet (*.htm)" and all files. It returns empty when
// the dialog is cancelled or nothing is selected.
QString FrmKLT::chooseFile(QFileDialog::AcceptMode mode, const QString &extension)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Dialoog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A page is created or overwritten as chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // Opening needs an existing file, while saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setWindowTitle(mode == QFileDialog::AcceptOpen ? QStringLiteral("Open")
                                                          : QStringLiteral("Save page as"));
    dialog.setNameFilters(
        {QStringLiteral("Internet (*.%1)").arg(extension), QStringLiteral("*.* (*)")});
    if (QFileInfo(m_lastFolder).isDir())
        dialog.setDirectory(m_lastFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

// The message stays on the status line after the modal warning is dismissed.
void FrmKLT::showError(const QString &message)
{
    m_lblStatus->setText(message);
    QMessageBox::warning(this, Title, message);
}

void FrmKLT::showWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        QMessageBox::warning(this, Title, warning);
}

// The file actually written is the chosen name passed through replaceExtension with "htm". The
// status line shows that path in native separators; a failed write shows the error instead.
void FrmKLT::writePage(const QString &chosenName, const QByteArray &bytes, const QString &what)
{
    const QString path = pages::replaceExtension(chosenName, QStringLiteral("htm"));
    const Result written = pages::writePageFile(path, bytes);
    if (!written) {
        showError(written.error);
        return;
    }
    m_lblStatus->setText(
        QStringLiteral("%1 written to %2.").arg(what, QDir::toNativeSeparators(path)));
}

// The save target is asked for before the page is built, so cancelling costs no database read. An
// empty page writes nothing and shows the builder's own reason.
void FrmKLT::competitorsList()
{
    setButtonsEnabled(false);
    const QString chosen = chooseFile(QFileDialog::AcceptSave, QStringLiteral("htm"));
    if (chosen.isEmpty()) {
        m_lblStatus->setText(QStringLiteral("Cancelled: no page written."));
    } else {
        ValueResult<pages::BuiltPage> page;
        {
            // The busy cursor covers only the build, so it is gone before any message box below
            // appears.
            const BusyPointer busy;
            pages::PageRequest request;
            request.kind = pages::PageKind::Competitors;
            request.databasePath = m_databasePath;
            page = pages::buildPage(request);
        }
        if (!page)
            showError(page.error);
        else if (page.value.bytes.isEmpty())
            m_lblStatus->setText(page.value.nothingToWrite + QStringLiteral(" No page written."));
        else
            writePage(chosen, page.value.bytes, QStringLiteral("Competitors list"));
    }
    setButtonsEnabled(true);
}

// A release list reads a .los file for basketing or an .aan file for clocking and training. It
// builds the page first and only then asks where to save it, the reverse of competitorsList.
void FrmKLT::releaseList(pages::PageKind kind)
{
    setButtonsEnabled(false);
    const QString input = chooseFile(QFileDialog::AcceptOpen, kind == pages::PageKind::Basketing
                                                                  ? QStringLiteral("los")
                                                                  : QStringLiteral("aan"));
    if (input.isEmpty()) {
        m_lblStatus->setText(QStringLiteral("Cancelled: no page written."));
        // Re-enabled here because this early return skips the final call.
        setButtonsEnabled(true);
        return;
    }
    ValueResult<pages::BuiltPage> page;
    {
        const BusyPointer busy;
        pages::PageRequest request;
        request.kind = kind;
        request.input = input;
        page = pages::buildPage(request);
    }
    // Build warnings are shown even when the build failed, before its error.
    showWarnings(page.warnings);
    const QString what = kind == pages::PageKind::Basketing  ? QStringLiteral("Basketing list")
                         : kind == pages::PageKind::Clocking ? QStringLiteral("Clocking list")
                                                             : QStringLiteral("Training list");
    if (!page) {
        showError(page.error);
    } else if (page.value.bytes.isEmpty()) {
        m_lblStatus->setText(page.value.nothingToWrite + QStringLiteral(" No page written."));
    } else {
        const QString output = chooseFile(QFileDialog::AcceptSave, QStringLiteral("htm"));
        if (output.isEmpty())
            m_lblStatus->setText(QStringLiteral("Cancelled: no page written."));
        else
            writePage(output, page.value.bytes, what);
    }
    setButtonsEnabled(true);
}

// The release chosen here replaces the stored one even when the dialog is cancelled, which leaves
// it empty; the online window opens either way. m_frmOnline is a QPointer that goes null once the
// window deletes itself, so the next click makes a new window and connects it again.
void FrmKLT::online()
{
    setButtonsEnabled(false);
    m_online.OnlineRelease = chooseFile(QFileDialog::AcceptOpen, QStringLiteral("los"));
    setButtonsEnabled(true);
    if (!m_frmOnline) {
        m_frmOnline = new frmOnline(m_online, *m_link, this);
        connect(m_frmOnline, &frmOnline::switched, this, &FrmKLT::onlineSwitched);
    }
    // Showing, raising and activating also brings a window that is already open to the front.
    m_frmOnline->show();
    m_frmOnline->raise();
    m_frmOnline->activateWindow();
}

// Switching off stops following and resets the line. Switching on rereads the publish settings for
// the refresh interval, then follows the chosen release; if no release was chosen, nothing is
// followed.
void FrmKLT::onlineSwitched(bool on)
{
    if (!on) {
        m_live->stopFollowing();
        m_lblOnline->setText(QStringLiteral("Online: off"));
        return;
    }
    // Only the value is used here; MonitorOn has just shown the warnings from its own read before
    // it emitted switched.
    const ValueResult<publish::PublishSettings> settings = publish::readPublishSettings();
    m_live->setRefreshSeconds(settings.value.refreshSeconds);
    if (m_online.OnlineRelease.isEmpty()) {
        m_live->stopFollowing();
        m_lblOnline->setText(
            QStringLiteral("Online: on, but no release was chosen: nothing is published."));
        return;
    }
    const Result followed = m_live->follow(m_online.OnlineRelease);
    if (!followed) {
        m_lblOnline->setText(QStringLiteral("Online: ") + followed.error);
        return;
    }
    // Following can succeed without a connection; in that case the link's last error is shown in
    // place of the location.
    const QString problem = m_link->lastError();
    m_lblOnline->setText(
        problem.isEmpty()
            ? QStringLiteral("Online: following %1, publishing to %2")
                  .arg(QDir::toNativeSeparators(m_live->followedFile()), m_link->location())
            : QStringLiteral("Online: following %1; no connection yet: %2")
                  .arg(QDir::toNativeSeparators(m_live->followedFile()), problem));
}

} // namespace zpv::skyloft
