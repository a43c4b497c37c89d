#include "frmmenu.h"

#include "askyesno.h"
#include "colornumber.h"
#include "commandbutton.h"
#include "elidedlabel.h"
#include "frminkorven.h"
#include "frmkieslossing.h"
#include "frmmessage.h"
#include "frmonline.h"
#include "frmparameters.h"
#include "frmportsettings.h"
#include "gridcolumnfit.h"
#include "gridmodels.h"
#include "onlinepublisher.h"
#include "printcommand.h"
#include "progresspanel.h"
#include "receiveloop.h"
#include "statuspanel.h"

#include <cmdmm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zpv {

namespace {

constexpr quint32 Red = 0x0000FF;
constexpr quint32 Green = 0x00FF00;
constexpr quint32 DarkGreen = 0x008000;

const char *const CommandCaptions[frmMenu::CommandCount] = {"Start [F2]",
                                                            "Racedata[F3]",
                                                            "Result processing [F4]",
                                                            "Load Pigeons in BA [F5]",
                                                            "Select Race [F6]",
                                                            "Reset Timing [F7]",
                                                            "Basketting [F8]",
                                                            "Stop [F9]",
                                                            "Official flights [F10]",
                                                            "Update Internet [F11]",
                                                            "Exit [F12]"};

void setTextColor(QLabel *label, quint32 colorNumber)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colorFromNumber(colorNumber));
    label->setPalette(pal);
}

// Room for a band code of 8 of its widest characters, with the cell margins.
int bandCodeWidth(const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QChar c : QStringLiteral("0123456789ABCDEFU"))
        widest = std::max(widest, metrics.horizontalAdvance(QString(8, c)));
    return widest + 8;
}

double secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

} // namespace

frmMenu::frmMenu(RaceState &state, DialogState &dialog, QWidget *parent)
    : QWidget(parent), m_state(state), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Electronic Pigeon Monitor"));

    m_pigeonModel = new PigeonGridModel(state, this);
    m_arrivalModel = new ArrivalGridModel(state, this);
    m_strayModel = new StrayGridModel(state, this);
    m_loftModel = new LoftGridModel(state, this);
    m_loop = new ReceiveLoop(state, this);
    m_loop->setObjectName(QStringLiteral("receiveLoop"));
    m_online = new OnlinePublisher(state, this);
    m_online->setObjectName(QStringLiteral("onlinePublisher"));
    m_printing = std::make_unique<PrintCommand>(state, dialog, this);
    m_commands = new MenuCommands(state, *m_loop, *this, this);

    buildLayout();
    showEnabledCommands();

    // Main window load.
    m_Label1->setText(QString());
    SetupArrivalGrids();
    SetupPigeonGrid();
    SetupLoftGrid();
    // The release's lists were taken up with the state; show them. They are
    // saved once the window is up, where a failure can be shown.
    refreshGrids(true, false);
    RefreshStatus();

    connect(&state, &RaceState::releaseChanged, this,
            [this] { m_Label1->setText(m_state.releaseLabel()); });
    // A new stray band refreshes the whole status panel, "Error:" included.
    connect(&state, &RaceState::strayAdded, this, &frmMenu::RefreshStatus);

    connect(m_commands, &MenuCommands::enabledChanged, this, &frmMenu::showEnabledCommands);
    connect(m_commands, &MenuCommands::monitoringStarted, this, [this] {
        StartRun();
        m_status->markTimeOfRun();
        // The run's time shows from zero now, not only once a frame comes in.
        RefreshStatus();
    });
    connect(m_commands, &MenuCommands::monitoringStopped, m_status, &StatusPanel::markTimeOfRun);
    connect(m_commands, &MenuCommands::portFaultChanged, this, &frmMenu::setPortFault);
    connect(m_commands, &MenuCommands::saveFailed, this,
            [this] { m_status->setError(QStringLiteral("Save failed")); });
    connect(m_commands, &MenuCommands::listsReplaced, this, &frmMenu::afterReleaseTaken);
    connect(m_commands, &MenuCommands::arrivalListsChanged, this, &frmMenu::SetupArrivalGrids);
    connect(m_commands, &MenuCommands::refreshDue, this, [this] { refreshGrids(false, false); });
    connect(m_commands, &MenuCommands::exitConfirmed, this, &frmMenu::exitConfirmed);

    connect(m_loop, &ReceiveLoop::bytesWaitingChanged, this, [this](qint64 count) {
        m_bytesWaiting = count;
        m_status->setBytesWaiting(count);
    });
    connect(m_loop, &ReceiveLoop::frameTaken, m_status, &StatusPanel::setLastAntenna);
    connect(m_loop, &ReceiveLoop::queuePositionChanged, m_status, &StatusPanel::setQueuePosition);
    connect(m_loop, &ReceiveLoop::statusRefreshDue, this, &frmMenu::RefreshStatus);
    connect(m_loop, &ReceiveLoop::burstEnded, this, [this] {
        m_state.setArrivalsChanged(false);
        refreshGrids(false, false); // the loop saves the files itself
    });
    // Online: each burst's save publishes the page (the link uploads off
    // this thread); the line under the online label tells how it went.
    connect(m_loop, &ReceiveLoop::listsSaved, m_online, &OnlinePublisher::releaseSaved);
    connect(m_online, &OnlinePublisher::statusChanged, this, &frmMenu::showOnlineOutcome);
    connect(m_loop, &ReceiveLoop::saveFailed, this, [this](const QString &message) {
        m_status->setError(QStringLiteral("Save failed: %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::portFailed, this, [this](const QString &message) {
        setPortFault(QStringLiteral("Port %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::portReopened, this, [this](const QString &port) {
        setPortFault({});
        m_status->setError(QStringLiteral("Port %1 reopened").arg(port));
    });
    connect(m_loop, &ReceiveLoop::journalFailed, this, [this](const QString &message) {
        m_status->setError(QStringLiteral("Journal: %1").arg(message));
    });
}

frmMenu::~frmMenu() = default;

void frmMenu::buildLayout()
{
    setAutoFillBackground(true);

    m_lblHeader = new QLabel(QStringLiteral("ELECTRONIC PIGEON MONITOR"), this);
    m_lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont headerFont(QStringLiteral("Arial"), 18, QFont::Bold);
    m_lblHeader->setFont(headerFont);
    m_lblHeader->setAlignment(Qt::AlignCenter);
    setTextColor(m_lblHeader, 0x800000);

    m_status = new StatusPanel(this);
    connect(m_status, &StatusPanel::portSettingsClicked, this, &frmMenu::cmdPortSettings);
    QFont valueFont = font();
    valueFont.setBold(true);

    m_lblOnline = new QLabel(QStringLiteral("INTERNET UPDATE : "), this);
    m_lblOnline->setObjectName(QStringLiteral("lblOnline"));
    m_lblStatusOnline = new QLabel(QStringLiteral("OFF"), this);
    m_lblStatusOnline->setObjectName(QStringLiteral("lblStatusOnline"));
    m_lblStatusOnline->setFont(valueFont);
    // Room for "UPDATING" from the start, so switching does not shift the grids.
    m_lblStatusOnline->setMinimumWidth(
        QFontMetrics(valueFont).horizontalAdvance(QStringLiteral("UPDATING")) + 2);
    setTextColor(m_lblStatusOnline, Red);
    auto *online = new QHBoxLayout;
    online->setSpacing(0); // the caption ends in a blank
    online->addWidget(m_lblOnline);
    online->addWidget(m_lblStatusOnline);
    online->addStretch(1);
    // Two lines, there from the start: a long error is cut, whole in its tooltip.
    m_lblOnlineOutcome = new ElidedLabel(QString(), this);
    m_lblOnlineOutcome->setObjectName(QStringLiteral("lblOnlineOutcome"));
    m_lblOnlineReason = new ElidedLabel(QString(), this);
    m_lblOnlineReason->setObjectName(QStringLiteral("lblOnlineReason"));

    // The command buttons.
    auto *commands = new QVBoxLayout;
    commands->setSpacing(3);
    for (int i = 0; i < CommandCount; ++i) {
        m_cmdKeuze[i] = makeCommandButton(this, QStringLiteral("cmdKeuze_%1").arg(i),
                                          QString::fromLatin1(CommandCaptions[i]), 160, 30);
        connect(m_cmdKeuze[i], &cmdMM::Click, this, [this, i] { clickKeuze(i); });
        commands->addWidget(m_cmdKeuze[i]);
    }

    m_cmdAfdrukken = makeCommandButton(this, QStringLiteral("cmdAfdrukken"),
                                       QStringLiteral("Printing"), 160, 30);
    connect(m_cmdAfdrukken, &cmdMM::Click, this, &frmMenu::cmdPrinting);

    auto *left = new QVBoxLayout;
    left->addWidget(m_status);
    left->addLayout(online);
    left->addWidget(m_lblOnlineOutcome);
    left->addWidget(m_lblOnlineReason);
    left->addSpacing(6);
    left->addLayout(commands);
    // With the commands, so the filter row stays narrow enough for the
    // pigeon grid of a 1024-pixel screen.
    left->addSpacing(8);
    left->addWidget(m_cmdAfdrukken);
    left->addStretch(1);

    // Grids.
    m_grdDuiven = new QTableView(this);
    m_grdDuiven->setObjectName(QStringLiteral("grdDuiven"));
    m_grdAankomst = new QTableView(this);
    m_grdAankomst->setObjectName(QStringLiteral("grdAankomst"));
    m_grdVreemd = new QTableView(this);
    m_grdVreemd->setObjectName(QStringLiteral("grdVreemd"));
    m_grdHok = new QTableView(this);
    m_grdHok->setObjectName(QStringLiteral("grdHok"));
    // The longest text of each column, what it may not be cut below on a
    // narrow screen (the band codes: see bandCodeWidth).
    const QString ring = QStringLiteral("BE 2021-1234567");
    const QString date = QStringLiteral("00/00/0000");
    const QString time = QStringLiteral("00:00:00");
    m_fits[0] =
        setupGridView(m_grdDuiven, m_pigeonModel, {{}, {}, ring, date, time, time, time}, 1);
    m_fits[1] = setupGridView(
        m_grdAankomst, m_arrivalModel,
        {{}, QStringLiteral("0000"), {}, ring, date, time, time, QStringLiteral("Janssens Marc")},
        2);
    m_fits[2] = setupGridView(m_grdVreemd, m_strayModel, {{}, {}, time}, 1);
    m_fits[3] = setupGridView(
        m_grdHok, m_loftModel,
        {{}, {}, QStringLiteral("000"), QStringLiteral("NO ANTENNA"), QStringLiteral("0000")});
    for (QTableView *grid : {m_grdDuiven, m_grdAankomst, m_grdHok})
        setHighlight(grid, false);

    m_Label1 = new ElidedLabel(QString(), this);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    QFont releaseFont = font();
    releaseFont.setPointSize(11);
    releaseFont.setBold(true);
    m_Label1->setFont(releaseFont);

    m_cmdAlle =
        makeCommandButton(this, QStringLiteral("cmdAlle"), QStringLiteral("All Pigeons"), 90, 28);
    m_cmdBinnen = makeCommandButton(this, QStringLiteral("cmdBinnen"),
                                    QStringLiteral("Pigeons clocked"), 110, 28);
    m_cmdBuiten = makeCommandButton(this, QStringLiteral("cmdBuiten"),
                                    QStringLiteral("Pigeons not clocked"), 130, 28);
    connect(m_cmdAlle, &cmdMM::Click, this, [this] { setGridFilter(0); });
    connect(m_cmdBinnen, &cmdMM::Click, this, [this] { setGridFilter(1); });
    connect(m_cmdBuiten, &cmdMM::Click, this, [this] { setGridFilter(2); });
    m_cmdAlle->setFontBold(true);
    auto *filters = new QHBoxLayout;
    filters->addWidget(m_cmdAlle);
    filters->addWidget(m_cmdBinnen);
    filters->addWidget(m_cmdBuiten);
    filters->addStretch(1);

    auto *pigeons = new QVBoxLayout;
    pigeons->addWidget(m_Label1);
    pigeons->addWidget(m_grdDuiven, 1);
    pigeons->addLayout(filters);

    auto *lower = new QHBoxLayout;
    lower->addWidget(m_grdVreemd, 1);
    lower->addWidget(m_grdHok, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_grdAankomst, 3);
    right->addLayout(lower, 2);

    // Progress panel, shown while an operation works through the pigeon list.
    m_progress = new ProgressPanel(this);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(pigeons, 4);
    body->addLayout(right, 6);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(m_lblHeader);
    layout->addLayout(body, 1);
    layout->addWidget(m_progress);

    setGridFont(FullGridPointSize);
    // The window takes the size of the screen, never that of its contents:
    // resizeEvent fits the grids into it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // The window sees keys before its controls; the grids keep the focus rule.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

GridColumnFit *frmMenu::setupGridView(QTableView *view, GridModel *model, QStringList samples,
                                      int codeColumn)
{
    view->setModel(model);
    // The column widths are given in twips for a small grid font; text that
    // does not fit is cut, not replaced by an ellipsis.
    view->setTextElideMode(Qt::ElideNone);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // Rows are read, never edited: Tab leaves the grid for the next control
    // instead of walking its cells, so the buttons stay within reach.
    view->setTabKeyNavigation(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setStretchLastSection(true);
    QList<int> given;
    const QList<int> &widths = model->columnWidthsTwips();
    for (int column = 0; column < widths.size(); ++column) {
        given << twipsToPixels(widths[column]);
        if (widths[column] == 0)
            view->setColumnHidden(column, true);
    }
    if (codeColumn > 0)
        samples[codeColumn] = QString(8, QLatin1Char('D'));
    auto *fit = new GridColumnFit(view, given, samples);
    fit->setProperty("codeColumn", codeColumn);
    return fit;
}

void frmMenu::setGridFont(int pointSize)
{
    if (pointSize == m_gridPointSize)
        return;
    m_gridPointSize = pointSize;
    const std::array<QTableView *, 4> views{m_grdDuiven, m_grdAankomst, m_grdVreemd, m_grdHok};
    for (int g = 0; g < 4; ++g) {
        QTableView *view = views[g];
        QFont gridFont = view->font();
        gridFont.setPointSize(pointSize);
        view->setFont(gridFont);
        view->horizontalHeader()->setFont(gridFont);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 4);
        auto *model = static_cast<GridModel *>(view->model());
        const QList<int> &widths = model->columnWidthsTwips();
        // A band code is what the operator reads a pigeon by: its column
        // never cuts one, whatever the width of the screen font.
        const int codeColumn = m_fits[g]->property("codeColumn").toInt();
        if (codeColumn > 0)
            m_fits[g]->setGiven(
                codeColumn, std::max(twipsToPixels(widths[codeColumn]), bandCodeWidth(gridFont)));
        // The last column takes what room is left; given its full width it
        // would never shrink, and a few pixels short of it a scroll bar
        // would appear.
        const int last = int(widths.size()) - 1;
        const QString heading = model->headerData(last, Qt::Horizontal).toString();
        m_fits[g]->setGiven(last, std::min(twipsToPixels(widths[last]),
                                           QFontMetrics(gridFont).horizontalAdvance(heading) + 12));
        m_fits[g]->refit();
        view->setMinimumWidth(m_fits[g]->minimumViewWidth());
    }
}

void frmMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grids keep their 8-point font while every column fits whole;
    // on a narrower screen (1024 pixels) they take a point less rather
    // than hide a column behind a scroll bar.
    if (m_widthForFullFont == 0) {
        setGridFont(FullGridPointSize);
        m_widthForFullFont = layout()->totalMinimumSize().width();
    }
    setGridFont(width() >= m_widthForFullFont ? FullGridPointSize : FullGridPointSize - 1);
}

void frmMenu::setHighlight(QTableView *grid, bool shown)
{
    QPalette pal = grid->palette();
    const QPalette base = QApplication::palette(grid);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight,
                     shown ? base.color(QPalette::Active, QPalette::Highlight)
                           : base.color(group, QPalette::Base));
        pal.setColor(group, QPalette::HighlightedText,
                     shown ? base.color(QPalette::Active, QPalette::HighlightedText)
                           : base.color(group, QPalette::Text));
    }
    grid->setPalette(pal);
    grid->setProperty("highlightShown", shown);
}

bool frmMenu::highlightShown(const QTableView *grid)
{
    return grid->property("highlightShown").toBool();
}

void frmMenu::setPortOverride(const QString &port)
{
    m_loop->setPortOverride(port);
}

void frmMenu::showOnlineOutcome()
{
    const quint32 colour = m_online->statusIsError() ? Red : DarkGreen;
    m_lblOnlineOutcome->setText(m_online->statusText());
    setTextColor(m_lblOnlineOutcome, colour);
    m_lblOnlineReason->setText(m_online->statusReason());
    setTextColor(m_lblOnlineReason, colour);
}

void frmMenu::setPortFault(const QString &fault)
{
    m_portFault = fault;
    m_status->setError(fault);
}

// ---------------------------------------------------------------- refresh

void frmMenu::RefreshStatus()
{
    m_status->setBytesWaiting(m_bytesWaiting);
    m_status->setPigeonsOut(m_counts.PigeonCount);
    m_status->setArrived(m_state.arrivedCount());
    m_status->setStrays(m_state.StrayCount());
    // Whole seconds since Start, half to even.
    const double elapsed = std::nearbyint(secondsSinceMidnight() - m_startTimer);
    m_status->setElapsed(clockText(qint64(elapsed)));
    // A line that does not work stays in view until it does.
    m_status->setError(m_portFault);
    m_loftModel->setCounts(m_counts.AntennaCounts);
}

void frmMenu::RefreshGrids(bool reload)
{
    refreshGrids(reload, true);
}

void frmMenu::refreshGrids(bool reload, bool save)
{
    m_grdDuiven->setUpdatesEnabled(false);
    SetupPigeonGrid();
    m_counts = m_state.gridCounts();
    m_Label1->setText(m_state.releaseLabel());
    m_grdDuiven->setUpdatesEnabled(true);
    if (reload)
        m_arrivalModel->reload();
    RefreshStatus();
    if (save)
        m_commands->saveLists();
}

void frmMenu::SetupPigeonGrid()
{
    m_pigeonModel->setGridFilter(m_gridFilter);
}

void frmMenu::SetupArrivalGrids()
{
    // The grids mirror the lists of the current release.
    m_arrivalModel->reload();
    m_strayModel->reload();
}

void frmMenu::SetupLoftGrid()
{
    const Result result = m_loftModel->setup();
    if (!result)
        QTimer::singleShot(0, this, [this, result] {
            showMessage(QStringLiteral("The lofts could not be read from the database."),
                        result.error);
        });
}

void frmMenu::StartRun()
{
    m_bytesWaiting = 0;
    m_startTimer = secondsSinceMidnight();
}

void frmMenu::IdleLoop()
{
    m_idleScheduled = false;
    if (m_commands->monitoring())
        return;
    if (m_state.takeArrivalsChanged()) {
        RefreshGrids(false);
        RefreshStatus();
    }
}

void frmMenu::afterLoad()
{
    const QStringList warnings = m_state.startupWarnings();
    if (!warnings.isEmpty()) {
        // Damaged files stay as they are until the operator has read why.
        showMessage(warnings.join(QStringLiteral("\n\n")));
        return;
    }
    m_commands->saveLists();
}

void frmMenu::scheduleIdle()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QMetaObject::invokeMethod(this, &frmMenu::IdleLoop, Qt::QueuedConnection);
}

void frmMenu::setGridFilter(int filter)
{
    m_gridFilter = filter;
    // The chosen filter reads in bold, so an empty grid is not taken for an
    // empty basket.
    m_cmdAlle->setFontBold(filter == 0);
    m_cmdBinnen->setFontBold(filter == 1);
    m_cmdBuiten->setFontBold(filter == 2);
    RefreshGrids(false);
}

void frmMenu::afterReleaseTaken()
{
    // The lists were just read from (or written to) the release's files:
    // saving them again now would only create files the release lacks.
    SetupArrivalGrids();
    refreshGrids(true, false);
}

// ---------------------------------------------------------------- activation

void frmMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstActivation)
        activation();
}

void frmMenu::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activation();
}

void frmMenu::activation()
{
    if (m_dialog.OnlineMode) {
        m_lblStatusOnline->setText(QStringLiteral("UPDATING"));
        setTextColor(m_lblStatusOnline, Green);
    } else {
        m_lblStatusOnline->setText(QStringLiteral("OFF"));
        setTextColor(m_lblStatusOnline, Red);
    }
    if (m_firstActivation) {
        m_firstActivation = false;
        m_grdDuiven->setFocus(Qt::OtherFocusReason);
        QMetaObject::invokeMethod(this, &frmMenu::afterLoad, Qt::QueuedConnection);
    }
    scheduleIdle();
}

// ---------------------------------------------------------------- keys, focus

bool frmMenu::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain =
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (!plain || key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12)
            break;
        // F2..F12 act on the key's release, as clicks on the command buttons, but
        // only when this window also had the press: F10 or F5 pressed in a
        // dialog closes it, and its release must not start a second command.
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::KeyPress) {
            m_pressedKey = key->key();
        } else if (m_pressedKey == key->key()) {
            m_pressedKey = 0;
            if (key->key() == Qt::Key_F1)
                cmdPortSettings();
            else
                clickKeuze(key->key() - Qt::Key_F2);
        }
        return true;
    }
    case QEvent::FocusIn:
        if (watched == m_grdDuiven || watched == m_grdAankomst || watched == m_grdHok) {
            auto *grid = static_cast<QTableView *>(watched);
            setHighlight(grid, grid->model()->rowCount() >= 1);
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_grdDuiven || watched == m_grdAankomst || watched == m_grdHok)
            setHighlight(static_cast<QTableView *>(watched), false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- commands

void frmMenu::showEnabledCommands()
{
    for (int i = 0; i < CommandCount; ++i)
        m_cmdKeuze[i]->setEnabled(m_commands->isEnabled(i));
}

void frmMenu::clickKeuze(int index)
{
    if (index < 0 || index >= CommandCount || !m_cmdKeuze[index]->isEnabled())
        return;
    m_commands->run(index);
    scheduleIdle();
}

void frmMenu::cmdPortSettings()
{
    if (editPortSettings())
        m_commands->portSettingsSaved();
}

void frmMenu::cmdPrinting()
{
    m_printing->run();
}

QString frmMenu::shutdown()
{
    return m_commands->shutdown();
}

// ---------------------------------------------------------------- the flows' dialogs

bool frmMenu::askYesNo(const QString &question)
{
    return AskYesNo(this, m_dialog, question);
}

void frmMenu::showMessage(const QString &text, const QString &detail)
{
    zpv::showMessage(this, m_dialog, text, detail);
}

bool frmMenu::showMessageOffering(const QString &text, const QString &detail, const QString &offer)
{
    return zpv::showMessageOffering(this, m_dialog, text, detail, offer);
}

ReleaseChoice frmMenu::chooseRelease(TrainingOffer training)
{
    if (training != TrainingOffer::AsLastTime)
        m_dialog.NoTrainingChoice = training == TrainingOffer::Hidden;
    frmKiesLossing chooser(m_state, m_dialog, this);
    chooser.exec();
    if (m_dialog.DialogCancelled)
        return ReleaseChoice::Cancelled;
    return m_dialog.DialogChoice == 0 ? ReleaseChoice::Release : ReleaseChoice::Training;
}

void frmMenu::editRaceData()
{
    frmParameters dialog(m_state, m_dialog, this);
    dialog.exec();
}

bool frmMenu::basketPigeons()
{
    frmInkorven dialog(m_state, m_dialog, this);
    dialog.exec();
    return !m_dialog.DialogCancelled;
}

void frmMenu::switchOnline()
{
    frmOnline dialog(m_dialog, *m_online, this);
    dialog.exec();
    activation();
}

bool frmMenu::editPortSettings()
{
    frmPortSettings dialog(m_dialog, this);
    dialog.setRunPort(m_loop->portOverride());
    if (m_loop->isRunning() && m_loop->isPortOpen())
        dialog.setPortInUse(m_loop->portPath());
    dialog.exec();
    return dialog.saved();
}

void frmMenu::offerRaceResult(qint32 raceId, const ReleaseInfo &release, const QString &question)
{
    m_printing->offerRaceResult(raceId, release, question);
}

void frmMenu::beginWork()
{
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmMenu::showProgress(const ProgressStep &step, const QString &comment)
{
    m_progress->showStep(step, comment);
}

void frmMenu::endWork()
{
    m_progress->finish();
    QApplication::restoreOverrideCursor();
}

} // namespace zpv
