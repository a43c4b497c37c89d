#include "frmmenu.h"

#include "askyesno.h"
#include "colornumber.h"
#include "commandbutton.h"
#include "frminkorven.h"
#include "frmkieslossing.h"
#include "frmmessage.h"
#include "frmonline.h"
#include "frmparameters.h"
#include "gridmodels.h"
#include "receiveloop.h"

#include <cmdmm.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zpv {

namespace {

constexpr quint32 Blue = 0xFF0000;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 Green = 0x00FF00;
constexpr quint32 OrangeBrown = 0x0040C0;

constexpr auto ExitQuestion = "Exit Vidirivavi Rezeva Divivov ?";
constexpr auto ClockLoaderName = "perchup";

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

const char *const MonitorCaptions[6] = {
    "Contact:", "Pigeons Out: ", "IN : ", "Pigeons NB : ", "Time :", "Error:"};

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

frmMenu::frmMenu(RaceState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Electronic Pigeon Monitor"));

    m_pigeonModel = new PigeonGridModel(state, this);
    m_arrivalModel = new ArrivalGridModel(state, this);
    m_strayModel = new StrayGridModel(state, this);
    m_loftModel = new LoftGridModel(state, this);
    m_loop = new ReceiveLoop(state, this);

    buildLayout();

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

    connect(m_loop, &ReceiveLoop::bytesWaitingChanged, this, [this](qint64 count) {
        m_bytesWaiting = count;
        m_lblStatus[0]->setText(QString::number(count));
    });
    connect(m_loop, &ReceiveLoop::frameTaken, this,
            [this](int antenna) { m_lblStatus[5]->setText(QString::number(antenna)); });
    connect(m_loop, &ReceiveLoop::queuePositionChanged, this,
            [this](const QString &text) { m_lblStatus[6]->setText(text); });
    connect(m_loop, &ReceiveLoop::statusRefreshDue, this, &frmMenu::RefreshStatus);
    connect(m_loop, &ReceiveLoop::burstEnded, this, [this] {
        m_state.setArrivalsChanged(false);
        refreshGrids(false, false); // the loop saves the files itself
    });
    connect(m_loop, &ReceiveLoop::saveFailed, this, [this](const QString &message) {
        m_lblStatus[5]->setText(QStringLiteral("Save failed: %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::portFailed, this, [this](const QString &message) {
        m_lblStatus[5]->setText(QStringLiteral("Port failed: %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::journalFailed, this, [this](const QString &message) {
        m_lblStatus[5]->setText(QStringLiteral("Journal: %1").arg(message));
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

    // Status panel: captions and values in pairs.
    auto *statusPanel = new QFrame(this);
    statusPanel->setObjectName(QStringLiteral("fraStatus"));
    statusPanel->setFrameShape(QFrame::StyledPanel);
    statusPanel->setFrameShadow(QFrame::Sunken);
    auto *statusGrid = new QGridLayout(statusPanel);
    statusGrid->setContentsMargins(8, 6, 8, 6);
    statusGrid->setVerticalSpacing(2);
    QFont valueFont = font();
    valueFont.setBold(true);
    for (int i = 0; i < 6; ++i) {
        m_lblMonitor[i] = new QLabel(QString::fromLatin1(MonitorCaptions[i]), statusPanel);
        m_lblMonitor[i]->setObjectName(QStringLiteral("lblMonitor_%1").arg(i));
        statusGrid->addWidget(m_lblMonitor[i], i, 0);
    }
    static const char *const initial[7] = {"0", "0", "0", "0", "00:00:00", "None", "0"};
    for (int i = 0; i < 7; ++i) {
        m_lblStatus[i] = new QLabel(QString::fromLatin1(initial[i]), statusPanel);
        m_lblStatus[i]->setObjectName(QStringLiteral("lblStatus_%1").arg(i));
        m_lblStatus[i]->setFont(valueFont);
        m_lblStatus[i]->setMinimumWidth(90);
        setTextColor(m_lblStatus[i], i < 5 ? Blue : (i == 5 ? Red : OrangeBrown));
        statusGrid->addWidget(m_lblStatus[i], i, 1);
    }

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

    // The command buttons.
    auto *commands = new QVBoxLayout;
    commands->setSpacing(3);
    for (int i = 0; i < CommandCount; ++i) {
        m_cmdKeuze[i] = makeCommandButton(this, QStringLiteral("cmdKeuze_%1").arg(i),
                                          QString::fromLatin1(CommandCaptions[i]), 170, 30);
        connect(m_cmdKeuze[i], &cmdMM::Click, this, [this, i] { clickKeuze(i); });
        commands->addWidget(m_cmdKeuze[i]);
    }
    m_cmdKeuze[Stop]->setEnabled(false);
    m_cmdKeuze[UpdateInternet]->setEnabled(false);

    auto *left = new QVBoxLayout;
    left->addWidget(statusPanel);
    left->addLayout(online);
    left->addSpacing(6);
    left->addLayout(commands);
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
    // The band-code columns of the pigeon and arrival grids.
    setupGridView(m_grdDuiven, m_pigeonModel, 1);
    setupGridView(m_grdAankomst, m_arrivalModel, 2);
    setupGridView(m_grdVreemd, m_strayModel, 1);
    setupGridView(m_grdHok, m_loftModel);
    for (QTableView *grid : {m_grdDuiven, m_grdAankomst, m_grdHok})
        setHighlight(grid, false);

    m_Label1 = new QLabel(this);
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
    m_cmdAfdrukken =
        makeCommandButton(this, QStringLiteral("cmdAfdrukken"), QStringLiteral("Printing"), 80, 28);
    connect(m_cmdAlle, &cmdMM::Click, this, [this] { setGridFilter(0); });
    connect(m_cmdBinnen, &cmdMM::Click, this, [this] { setGridFilter(1); });
    connect(m_cmdBuiten, &cmdMM::Click, this, [this] { setGridFilter(2); });
    connect(m_cmdAfdrukken, &cmdMM::Click, this, &frmMenu::cmdPrinting);
    m_cmdAlle->setFontBold(true);
    auto *filters = new QHBoxLayout;
    filters->addWidget(m_cmdAlle);
    filters->addWidget(m_cmdBinnen);
    filters->addWidget(m_cmdBuiten);
    filters->addStretch(1);
    filters->addWidget(m_cmdAfdrukken);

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
    m_panProgress = new QFrame(this);
    m_panProgress->setObjectName(QStringLiteral("panProgress"));
    m_panProgress->setFrameShape(QFrame::StyledPanel);
    m_lblComment = new QLabel(QStringLiteral("Processing Pigeons"), m_panProgress);
    m_lblComment->setObjectName(QStringLiteral("lblComment"));
    m_barProgress = new QProgressBar(m_panProgress);
    m_barProgress->setObjectName(QStringLiteral("barProgress"));
    m_barProgress->setTextVisible(false);
    m_lblPercent = new QLabel(m_panProgress);
    m_lblPercent->setObjectName(QStringLiteral("lblPercent"));
    m_lblPercent->setMinimumWidth(50);
    auto *progress = new QHBoxLayout(m_panProgress);
    progress->setContentsMargins(8, 4, 8, 4);
    progress->addWidget(m_lblComment);
    progress->addWidget(m_barProgress, 1);
    progress->addWidget(m_lblPercent);
    m_panProgress->hide();

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(pigeons, 4);
    body->addLayout(right, 6);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(m_lblHeader);
    layout->addLayout(body, 1);
    layout->addWidget(m_panProgress);

    // The window sees keys before its controls; the grids keep the focus rule.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void frmMenu::setupGridView(QTableView *view, GridModel *model, int codeColumn)
{
    view->setModel(model);
    // The column widths are given in twips for a small grid font; text that
    // does not fit is cut, not replaced by an ellipsis.
    QFont gridFont = view->font();
    gridFont.setPointSize(8);
    view->setFont(gridFont);
    view->horizontalHeader()->setFont(gridFont);
    view->setTextElideMode(Qt::ElideNone);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 4);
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
    const QList<int> &widths = model->columnWidthsTwips();
    for (int column = 0; column < widths.size(); ++column) {
        view->setColumnWidth(column, twipsToPixels(widths[column]));
        if (widths[column] == 0)
            view->setColumnHidden(column, true);
    }
    // A band code is what the operator reads a pigeon by: its column never
    // cuts one, whatever the width of the screen font.
    if (codeColumn > 0)
        view->setColumnWidth(codeColumn,
                             std::max(view->columnWidth(codeColumn), bandCodeWidth(gridFont)));
    // The last column takes what room is left; given its full width it would
    // never shrink, and a few pixels short of it a scroll bar would appear.
    const int last = int(widths.size()) - 1;
    const QString heading = model->headerData(last, Qt::Horizontal).toString();
    view->setColumnWidth(last, std::min(view->columnWidth(last),
                                        QFontMetrics(gridFont).horizontalAdvance(heading) + 12));
    view->horizontalHeader()->setStretchLastSection(true);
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

// ---------------------------------------------------------------- refresh

void frmMenu::RefreshStatus()
{
    m_arrivedCount = m_state.arrivedCount();
    m_lblStatus[0]->setText(QString::number(m_bytesWaiting));
    m_lblStatus[1]->setText(QString::number(m_counts.PigeonCount));
    m_lblStatus[2]->setText(QString::number(m_arrivedCount));
    m_lblStatus[3]->setText(QString::number(m_state.StrayCount()));
    // Whole seconds since Start, half to even.
    const double elapsed = std::nearbyint(secondsSinceMidnight() - m_startTimer);
    m_lblStatus[4]->setText(clockText(qint64(elapsed)));
    m_lblStatus[5]->setText(QStringLiteral("None"));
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
        reportSave(m_state.saveLists());
}

void frmMenu::reportSave(const OpResult &result)
{
    if (result)
        return;
    m_lblStatus[5]->setText(QStringLiteral("Save failed"));
    showMessage(this, m_state.dialog,
                QStringLiteral("The pigeon and arrival lists could not be saved."), result.error);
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
    const OpResult result = m_loftModel->setup();
    if (!result)
        QTimer::singleShot(0, this, [this, result] {
            showMessage(this, m_state.dialog,
                        QStringLiteral("The lofts could not be read from the database."),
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
    if (m_monitoring)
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
        showMessage(this, m_state.dialog, warnings.join(QStringLiteral("\n\n")));
        return;
    }
    reportSave(m_state.saveLists());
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
    if (m_state.dialog.OnlineMode) {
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
        if (!plain || key->key() < Qt::Key_F2 || key->key() > Qt::Key_F12)
            break;
        // F2..F12 act on the key's release, as clicks on cmdKeuze(0..10), but
        // only when this window also had the press: F10 or F5 pressed in a
        // dialog closes it, and its release must not start a second command.
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::KeyPress) {
            m_pressedKey = key->key();
        } else if (m_pressedKey == key->key()) {
            m_pressedKey = 0;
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

void frmMenu::setButtons(std::initializer_list<int> enabled)
{
    for (int i = 0; i < CommandCount; ++i)
        m_cmdKeuze[i]->setEnabled(std::find(enabled.begin(), enabled.end(), i) != enabled.end());
}

void frmMenu::clickKeuze(int index)
{
    if (index < 0 || index >= CommandCount || !m_cmdKeuze[index]->isEnabled())
        return;
    switch (index) {
    case Start:
        cmdStart();
        break;
    case Racedata: {
        frmParameters dialog(m_state, this);
        dialog.exec();
        break;
    }
    case ResultProcessing:
        cmdResultProcessing();
        break;
    case LoadPigeons:
        cmdLoadPigeons();
        break;
    case SelectRace:
        cmdSelectRace();
        break;
    case ResetTiming:
        cmdResetTiming();
        break;
    case Basketting:
        cmdBasketting();
        break;
    case Stop:
        cmdStop();
        return;
    case OfficialFlights:
        cmdOfficialFlights();
        break;
    case UpdateInternet:
        cmdUpdateInternet();
        break;
    case Exit:
        cmdExit();
        break;
    }
    scheduleIdle();
}

void frmMenu::cmdStart()
{
    StartRun();
    setButtons({Racedata, Stop, UpdateInternet});
    setTextColor(m_lblStatus[4], Red);
    // The run's time shows from zero now, not only once a frame comes in.
    RefreshStatus();
    m_monitoring = true;
    if (!m_loop->start())
        showMessage(this, m_state.dialog, ReceiveLoop::configurationMessage(),
                    m_loop->failureDetail());
}

void frmMenu::cmdStop()
{
    m_monitoring = false;
    m_loop->stop();
    setTextColor(m_lblStatus[4], Red);
    setButtons({Start, Racedata, ResultProcessing, LoadPigeons, SelectRace, ResetTiming, Basketting,
                OfficialFlights, Exit});
    reportSave(m_state.saveLists());
    scheduleIdle();
}

bool frmMenu::chooseRelease()
{
    frmKiesLossing chooser(m_state, this);
    chooser.exec();
    if (m_state.dialog.DialogCancelled)
        return false;
    // The chooser took the release up with its lists; the grids follow.
    afterReleaseTaken();
    return true;
}

void frmMenu::afterReleaseTaken()
{
    // The lists were just read from (or written to) the release's files:
    // saving them again now would only create files the release lacks.
    SetupArrivalGrids();
    refreshGrids(true, false);
}

void frmMenu::showResult(const OpResult &result, const QString &failureText)
{
    if (!result)
        showMessage(this, m_state.dialog, failureText + QStringLiteral("\n\n") + result.error,
                    result.error);
    else if (!result.warnings.isEmpty())
        showMessage(this, m_state.dialog, result.warnings.join(QStringLiteral("\n\n")));
}

void frmMenu::cmdResultProcessing()
{
    m_state.dialog.NoTrainingChoice = true;
    if (!chooseRelease())
        return;
    const QString question = QStringLiteral("Do you want to process the pigeon list from [") +
                             m_state.CurrentRelease().Datum + QStringLiteral("] ?");
    if (!AskYesNo(this, m_state.dialog, question))
        return;
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OpResult result = m_state.processPigeonList([this](const ProgressStep &step) {
        showProgress(step, QString::fromLatin1(UpdateStatusComment));
    });
    hideProgress();
    QApplication::restoreOverrideCursor();
    afterReleaseTaken();
    showResult(result, QStringLiteral("The pigeon list was not processed."));
}

void frmMenu::showProgress(const ProgressStep &step, const QString &comment)
{
    if (m_panProgress->isHidden()) {
        m_lblComment->setText(comment);
        m_lblPercent->clear();
        m_panProgress->show();
    }
    m_barProgress->setRange(0, step.maximum);
    m_barProgress->setValue(step.value);
    if (step.percentChanged) {
        m_lblPercent->setText(QString::number(step.percent) + QLatin1Char('%'));
        m_panProgress->repaint();
    }
}

void frmMenu::hideProgress()
{
    m_panProgress->hide();
    m_lblComment->setText(QStringLiteral("Processing Pigeons"));
}

void frmMenu::cmdLoadPigeons()
{
    if (!chooseRelease())
        return;
    if (!AskYesNo(this, m_state.dialog,
                  QStringLiteral("Do you want to upload the pigeon in the clock ?")))
        return;
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(ClockLoaderName));
    const QFileInfo info(program);
    if (!info.exists() || !info.isExecutable()) {
        showMessage(this, m_state.dialog,
                    QStringLiteral("The clock loader (%1) is not installed beside the monitor.")
                        .arg(QString::fromLatin1(ClockLoaderName)),
                    QStringLiteral("Not found: %1").arg(QDir::toNativeSeparators(program)));
        return;
    }
    if (!QProcess::startDetached(program, {QStringLiteral("--root"), m_state.RootPath()}))
        showMessage(this, m_state.dialog, QStringLiteral("The clock loader could not be started."),
                    QDir::toNativeSeparators(program));
}

void frmMenu::cmdSelectRace()
{
    m_state.dialog.NoTrainingChoice = false;
    frmKiesLossing chooser(m_state, this);
    chooser.exec();
    if (m_state.dialog.DialogCancelled)
        return;
    if (m_state.dialog.DialogChoice == 0) {
        afterReleaseTaken();
        m_state.setArrivalsChanged(true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OpResult result = m_state.selectTraining();
    QApplication::restoreOverrideCursor();
    SetupArrivalGrids();
    showResult(result, QStringLiteral("The training flight could not be prepared."));
}

void frmMenu::cmdResetTiming()
{
    const OpResult result = m_state.resetTiming();
    SetupArrivalGrids();
    RefreshGrids(false);
    showResult(result, QStringLiteral("Reset Timing did not complete."));
}

void frmMenu::cmdBasketting()
{
    frmInkorven dialog(m_state, this);
    dialog.exec();
    if (m_state.dialog.DialogCancelled)
        return;
    // A new basket (or erased files): the grids follow the lists.
    afterReleaseTaken();
}

void frmMenu::cmdOfficialFlights()
{
    m_state.dialog.NoTrainingChoice = true;
    if (!chooseRelease())
        return;
    if (!AskYesNo(this, m_state.dialog,
                  QStringLiteral("Do you want to make the race of the release ?")))
        return;
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RaceResult result =
        m_state.MakeRace(m_state.CurrentRelease().ArrivalFile, [this](const ProgressStep &step) {
            showProgress(step, QString::fromLatin1(MakeRaceComment));
        });
    hideProgress();
    QApplication::restoreOverrideCursor();
    if (!result) {
        // The reason already says that nothing was written.
        showMessage(this, m_state.dialog, result.error, result.error);
        return;
    }
    showMessage(this, m_state.dialog,
                QStringLiteral("The race of %1 %2 was made: %3 pigeons classified.")
                    .arg(m_state.CurrentRelease().PlaceName, m_state.CurrentRelease().Datum)
                    .arg(result.classified));
}

void frmMenu::cmdUpdateInternet()
{
    frmOnline dialog(m_state.dialog, this);
    dialog.exec();
    activation();
}

void frmMenu::cmdExit()
{
    if (!AskYesNo(this, m_state.dialog, QString::fromLatin1(ExitQuestion)))
        return;
    emit exitConfirmed();
}

void frmMenu::cmdPrinting()
{
    showMessage(this, m_state.dialog,
                QStringLiteral("Printing is not available yet in this version."));
}

QString frmMenu::shutdown()
{
    if (m_monitoring) {
        m_monitoring = false;
        m_loop->stop();
    }
    const OpResult saved = m_state.saveLists();
    return saved ? QString() : saved.error;
}

} // namespace zpv
