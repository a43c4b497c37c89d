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
#include "lossquestions.h"
#include "onlinepublisher.h"
#include "printcommand.h"
#include "racelookup.h"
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
#include <QResizeEvent>
#include <QStandardPaths>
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
constexpr quint32 DarkGreen = 0x008000;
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
    m_online = new OnlinePublisher(state, this);
    m_printing = std::make_unique<PrintCommand>(state, this);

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
    // Online: each burst's save publishes the page (the link uploads off
    // this thread); the line under the online label tells how it went.
    connect(m_loop, &ReceiveLoop::listsSaved, m_online, &OnlinePublisher::releaseSaved);
    connect(m_online, &OnlinePublisher::statusChanged, this, &frmMenu::showOnlineOutcome);
    connect(m_loop, &ReceiveLoop::saveFailed, this, [this](const QString &message) {
        showStatusError(QStringLiteral("Save failed: %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::portFailed, this, [this](const QString &message) {
        setPortFault(QStringLiteral("Port %1").arg(message));
    });
    connect(m_loop, &ReceiveLoop::portReopened, this, [this](const QString &port) {
        setPortFault({});
        m_lblStatus[5]->setText(QStringLiteral("Port %1 reopened").arg(port));
    });
    connect(m_loop, &ReceiveLoop::journalFailed, this, [this](const QString &message) {
        showStatusError(QStringLiteral("Journal: %1").arg(message));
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
        // A long message is cut within the label (whole in its tooltip):
        // no message may push the grids aside.
        m_lblStatus[i] = new ElidedLabel(QString::fromLatin1(initial[i]), statusPanel);
        m_lblStatus[i]->setObjectName(QStringLiteral("lblStatus_%1").arg(i));
        m_lblStatus[i]->setFont(valueFont);
        setTextColor(m_lblStatus[i], i < 5 ? Blue : (i == 5 ? Red : OrangeBrown));
        statusGrid->addWidget(m_lblStatus[i], i, 1);
    }
    statusGrid->setColumnStretch(1, 1);
    m_cmdPoort = makeCommandButton(statusPanel, QStringLiteral("cmdPoort"),
                                   QStringLiteral("Port settings [F1]"), 120, 24);
    m_cmdPoort->setFontSize(8);
    connect(m_cmdPoort, &cmdMM::Click, this, &frmMenu::cmdPortSettings);
    statusGrid->addWidget(m_cmdPoort, 7, 0, 1, 2);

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
    m_cmdKeuze[Stop]->setEnabled(false);
    m_cmdKeuze[UpdateInternet]->setEnabled(false);

    m_cmdAfdrukken = makeCommandButton(this, QStringLiteral("cmdAfdrukken"),
                                       QStringLiteral("Printing"), 160, 30);
    connect(m_cmdAfdrukken, &cmdMM::Click, this, &frmMenu::cmdPrinting);

    auto *left = new QVBoxLayout;
    left->addWidget(statusPanel);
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

QLabel *frmMenu::lblStatus(int index) const
{
    return m_lblStatus[index];
}

QLabel *frmMenu::Label1() const
{
    return m_Label1;
}

QLabel *frmMenu::lblOnlineOutcome() const
{
    return m_lblOnlineOutcome;
}

QLabel *frmMenu::lblOnlineReason() const
{
    return m_lblOnlineReason;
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
    m_lblStatus[5]->setText(fault.isEmpty() ? QStringLiteral("None") : fault);
}

void frmMenu::showStatusError(const QString &text)
{
    m_lblStatus[5]->setText(text);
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
    // A line that does not work stays in view until it does.
    m_lblStatus[5]->setText(m_portFault.isEmpty() ? QStringLiteral("None") : m_portFault);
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

void frmMenu::reportSave(const Result &result)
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
    const Result result = m_loftModel->setup();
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
        if (!plain || key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12)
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
    startReceiving();
}

void frmMenu::startReceiving()
{
    if (m_loop->start()) {
        setPortFault({});
        return;
    }
    // Monitoring stays on with Stop usable, as after any failed start; the
    // panel says why nothing is received, and the message leads to the
    // settings.
    setPortFault(QStringLiteral("Port failed: %1").arg(m_loop->failureDetail()));
    if (showMessageOffering(this, m_state.dialog, ReceiveLoop::configurationMessage(),
                            m_loop->failureDetail(), QStringLiteral("Port settings")))
        cmdPortSettings();
}

void frmMenu::cmdPortSettings()
{
    frmPortSettings dialog(m_state.dialog, this);
    dialog.setRunPort(m_loop->portOverride());
    if (m_loop->isRunning() && m_loop->isPortOpen())
        dialog.setPortInUse(m_loop->portPath());
    dialog.exec();
    if (!dialog.saved())
        return;
    // The operator's choice holds from now on, also over --port.
    m_loop->setPortOverride({});
    // Started on a port that would not open: try the new settings at once.
    if (m_monitoring && !m_loop->isRunning())
        startReceiving();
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

void frmMenu::showResult(const Result &result, const QString &failureText)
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
    const Result result = m_state.processPigeonList([this](const ProgressStep &step) {
        showProgress(step, QString::fromLatin1(UpdateStatusComment));
    });
    hideProgress();
    QApplication::restoreOverrideCursor();
    afterReleaseTaken();
    if (!result) {
        showResult(result, QStringLiteral("The pigeon list was not processed."));
        return;
    }
    QStringList said{QStringLiteral("%1 pigeons marked as arrived").arg(m_state.arrivedCount())};
    said += result.warnings;
    showMessage(this, m_state.dialog, said.join(QStringLiteral("\n\n")));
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
    // Beside the monitor, with the system's suffix for programs (perchup.exe on Windows).
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program =
        QStandardPaths::findExecutable(QString::fromLatin1(ClockLoaderName), {folder});
    if (program.isEmpty()) {
        showMessage(this, m_state.dialog,
                    QStringLiteral("The clock loader (%1) is not installed beside the monitor.")
                        .arg(QString::fromLatin1(ClockLoaderName)),
                    QStringLiteral("Not found in: %1").arg(QDir::toNativeSeparators(folder)));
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
    const Result result = m_state.selectTraining();
    QApplication::restoreOverrideCursor();
    SetupArrivalGrids();
    showResult(result, QStringLiteral("The training flight could not be prepared."));
}

void frmMenu::cmdResetTiming()
{
    // One key must not erase a race: asked while arrivals are there.
    if (const auto question = resetTimingQuestion(m_state);
        question && !AskYesNo(this, m_state.dialog, *question))
        return;
    const Result result = m_state.resetTiming();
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
    // A second race of the same release is made only when the operator says so.
    const ValueResult<std::optional<qint32>> made =
        findRaceOfRelease(m_state.database(), m_state.CurrentRelease());
    if (!made) {
        showMessage(this, m_state.dialog, QStringLiteral("No race was made.\n\n%1").arg(made.error),
                    made.error);
        return;
    }
    if (made.value && !AskYesNo(this, m_state.dialog, repeatRaceQuestion(*made.value)))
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
    m_printing->offerRaceResult(
        result.raceId, m_state.CurrentRelease(),
        QStringLiteral("The race of %1 %2 was made: %3 pigeons classified.\n\nDo you want to "
                       "print the result list ?")
            .arg(m_state.CurrentRelease().PlaceName, m_state.CurrentRelease().Datum)
            .arg(result.classified));
}

void frmMenu::cmdUpdateInternet()
{
    frmOnline dialog(m_state.dialog, *m_online, this);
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
    m_printing->run();
}

QString frmMenu::shutdown()
{
    if (m_monitoring) {
        m_monitoring = false;
        m_loop->stop();
    }
    const Result saved = m_state.saveLists();
    return saved ? QString() : saved.error;
}

} // namespace zpv
