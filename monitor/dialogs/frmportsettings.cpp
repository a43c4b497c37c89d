/*
 * Lets the user choose the serial port the monitor reads and that port's line settings, check
 * them, try them and store them. The constructor builds the table of ports the system reports, a
 * port field and an editable list of line settings, then loads the stored settings into them. Each
 * edit of either field runs check(), which validates the pair, selects the matching table row and
 * clears any earlier try result. Picking a row writes its device setting into the port field, and
 * syncPortRow() blocks the table's signals so the two cannot trigger each other endlessly. Try
 * opens the port once, Save stores the settings and closes the dialog, and Esc, F5 and F10 reach
 * handleKey() through an event filter on every child that takes focus.
 */
#include "frmportsettings.h"

#include "colornumber.h"
#include "commandbutton.h"
#include "dialogstate.h"
#include "frmmessage.h"
#include "seriallinesettings.h"
#include "settingsstore.h"

#include <cmdmm.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zpv {

namespace {

// The usual settings of antenna units; any other can be typed.
const char *const CommonLineSettings[] = {"9600,N,8,1", "19200,N,8,1", "38400,N,8,1", "57600,N,8,1",
                                          "115200,N,8,1"};

void setTextColour(QLabel *label, const QColor &colour)
{
    // The label's own palette is changed, so only this label takes the colour and the rest of the
    // dialog keeps its look.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

frmPortSettings::frmPortSettings(DialogState &state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPortSettings"));
    setWindowTitle(QStringLiteral("Port settings"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_state.DialogCancelled = true;

    auto *found = new QLabel(QStringLiteral("Serial ports found on this computer:"), this);
    m_grdPorts = new QTableWidget(0, 4, this);
    m_grdPorts->setObjectName(QStringLiteral("grdPorts"));
    m_grdPorts->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Description"),
                                           QStringLiteral("Manufacturer"),
                                           QStringLiteral("Device")});
    m_grdPorts->verticalHeader()->hide();
    m_grdPorts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next field instead of stepping through the table's cells.
    m_grdPorts->setTabKeyNavigation(false);
    m_grdPorts->horizontalHeader()->setStretchLastSection(true);
    m_grdPorts->setMinimumSize(520, 120);
    // The filter lets handleKey() see F5, F10 and Esc before the focused child can consume them;
    // the line edit, the combo box and the buttons get the same filter below.
    m_grdPorts->installEventFilter(this);
    connect(m_grdPorts, &QTableWidget::itemSelectionChanged, this, &frmPortSettings::portPicked);

    m_txtPoort = new QLineEdit(this);
    m_txtPoort->setObjectName(QStringLiteral("txtPoort"));
    m_txtPoort->setPlaceholderText(QStringLiteral("a number or a device path"));
    m_txtPoort->installEventFilter(this);
    m_cboSettings = new QComboBox(this);
    m_cboSettings->setObjectName(QStringLiteral("cboSettings"));
    m_cboSettings->setEditable(true);
    // Typed settings are never added to the list; settings() reads currentText(), so a typed value
    // is used just as it stands.
    m_cboSettings->setInsertPolicy(QComboBox::NoInsert);
    for (const char *line : CommonLineSettings)
        m_cboSettings->addItem(QString::fromLatin1(line));
    m_cboSettings->installEventFilter(this);
    auto *portHint = new QLabel(
#ifdef Q_OS_WIN
        QStringLiteral("A number n is COMn; a name such as COM3 is used as it stands."),
#else
        QStringLiteral("A number n is /dev/ttyS<n-1>; a device path such as /dev/ttyUSB0 is "
                       "used as it stands."),
#endif
        this);
    auto *lineHint = new QLabel(
        QStringLiteral(
            "Speed, parity (N, E, O, M or S), data bits (5-8), stop bits (1, 1.5 or 2)."),
        this);
    for (QLabel *hint : {portHint, lineHint}) {
        hint->setWordWrap(true);
        setTextColour(hint,
                      QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    }

    m_lblCheck = new QLabel(this);
    m_lblCheck->setObjectName(QStringLiteral("lblCheck"));
    m_lblCheck->setWordWrap(true);
    // The same colour number marks a failed try in tryPort(), so every problem message on the
    // dialog looks alike.
    setTextColour(m_lblCheck, colorFromNumber(0x0000C0));
    m_lblTry = new QLabel(this);
    m_lblTry->setObjectName(QStringLiteral("lblTry"));
    m_lblTry->setWordWrap(true);
    m_lblNote = new QLabel(this);
    m_lblNote->setObjectName(QStringLiteral("lblNote"));
    m_lblNote->setWordWrap(true);

    m_cmdTry = makeCommandButton(this, QStringLiteral("cmdTry"), QStringLiteral("Try [F5]"));
    m_cmdSave = makeCommandButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save [F10]"));
    m_cmdcancel =
        makeCommandButton(this, QStringLiteral("cmdcancel"), QStringLiteral("Cancel [ESC]"));
    connect(m_cmdTry, &cmdMM::Click, this, &frmPortSettings::tryPort);
    connect(m_cmdSave, &cmdMM::Click, this, &frmPortSettings::save);
    connect(m_cmdcancel, &cmdMM::Click, this, &frmPortSettings::reject);
    for (cmdMM *button : {m_cmdTry, m_cmdSave, m_cmdcancel})
        button->installEventFilter(this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Port"), this), 0, 0);
    fields->addWidget(m_txtPoort, 0, 1);
    fields->addWidget(portHint, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Line settings"), this), 2, 0);
    fields->addWidget(m_cboSettings, 2, 1);
    fields->addWidget(lineHint, 3, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdTry);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(found);
    layout->addWidget(m_grdPorts, 1);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addWidget(m_lblCheck);
    layout->addWidget(m_lblTry);
    layout->addWidget(m_lblNote);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The stored values go in before textChanged is connected, so setting them runs no check;
    // check() then runs once explicitly. fillPorts() has to come after setText, because it selects
    // the row of the port that is now typed.
    const MonitorPortSettings stored = storedMonitorPortSettings();
    m_txtPoort->setText(stored.port);
    m_cboSettings->setEditText(stored.line);
    fillPorts();
    connect(m_txtPoort, &QLineEdit::textChanged, this, &frmPortSettings::check);
    connect(m_cboSettings, &QComboBox::editTextChanged, this, &frmPortSettings::check);
    check();
    // updateNote() reads the table's row count, so it must follow fillPorts().
    updateNote();
    m_txtPoort->setFocus(Qt::OtherFocusReason);
}

void frmPortSettings::fillPorts()
{
    const QList<FoundSerialPort> ports = availableSerialPorts();
    m_grdPorts->setRowCount(int(ports.size()));
    for (int row = 0; row < ports.size(); ++row) {
        const FoundSerialPort &p = ports[row];
        const QStringList cells{p.name, p.description, p.manufacturer, p.setting};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Every cell carries the port's device setting, so whichever item of the selected row
            // comes first, portPicked() gets the same value.
            item->setData(Qt::UserRole, p.setting);
            m_grdPorts->setItem(row, column, item);
        }
    }
    m_grdPorts->resizeColumnsToContents();
    // The table is rebuilt, so the selection is set again from the typed port.
    syncPortRow();
}

void frmPortSettings::syncPortRow()
{
    // The row of the port typed, when the system lists it, shows chosen.
    const QString typed = serialPortName(m_txtPoort->text()).value;
    // Without the blocker, selecting a row would run portPicked(), which writes the row's setting
    // over what the user typed and starts check() again.
    const QSignalBlocker quiet(m_grdPorts);
    m_grdPorts->clearSelection();
    for (int row = 0; row < m_grdPorts->rowCount(); ++row) {
        const QString setting = m_grdPorts->item(row, 0)->data(Qt::UserRole).toString();
        if (!typed.isEmpty() && serialPortName(setting).value == typed)
            m_grdPorts->selectRow(row);
    }
}

void frmPortSettings::portPicked()
{
    const QList<QTableWidgetItem *> picked = m_grdPorts->selectedItems();
    // A cleared selection, which syncPortRow() produces when the typed port is not listed, leaves
    // the field as it is.
    if (!picked.isEmpty())
        m_txtPoort->setText(picked.first()->data(Qt::UserRole).toString());
}

MonitorPortSettings frmPortSettings::settings() const
{
    // Both values are trimmed, so spaces around a typed value reach neither the check nor the
    // stored settings.
    return {m_txtPoort->text().trimmed(), m_cboSettings->currentText().trimmed()};
}

void frmPortSettings::check()
{
    const Result checked = checkMonitorPortSettings(settings());
    m_lblCheck->setText(checked ? QString() : checked.error);
    syncPortRow();
    // Any shown try result described the settings as they were before this edit, so it is removed.
    m_lblTry->clear(); // a try said something about other settings
}

void frmPortSettings::setPortInUse(const QString &device)
{
    m_portInUse = device;
    updateNote();
}

void frmPortSettings::setRunPort(const QString &port)
{
    m_runPort = port;
    updateNote();
}

void frmPortSettings::updateNote()
{
    QStringList notes;
    // The note lines are independent; when none applies, the label is hidden so it takes no space
    // in the layout.
    if (m_grdPorts->rowCount() == 0)
        notes << QStringLiteral("No serial port was found on this computer (a virtual port is "
                                "never listed): type the port's device path.");
    if (!m_runPort.isEmpty())
        notes << QStringLiteral("This run was started on %1 (--port). Saving makes the port "
                                "above the one the monitor opens from now on.")
                     .arg(m_runPort);
    if (!m_portInUse.isEmpty())
        notes << QStringLiteral("Monitoring reads %1 now; saved settings are used when the port "
                                "is next opened.")
                     .arg(m_portInUse);
    m_lblNote->setText(notes.join(QLatin1Char('\n')));
    m_lblNote->setVisible(!notes.isEmpty());
}

void frmPortSettings::tryPort()
{
    const MonitorPortSettings chosen = settings();
    if (const Result checked = checkMonitorPortSettings(chosen); !checked) {
        setTextColour(m_lblTry, colorFromNumber(0x0000C0));
        m_lblTry->setText(checked.error);
        return;
    }
    const QString device = serialPortName(chosen.port).value;
    // The port monitoring already holds open cannot be opened a second time, so a try of that port
    // reports success without opening it.
    if (!m_portInUse.isEmpty() && device == m_portInUse) {
        setTextColour(m_lblTry, colorFromNumber(0x008000));
        m_lblTry->setText(
            QStringLiteral("%1 is the port monitoring reads now: it is open and working.")
                .arg(device));
        return;
    }
    // tryMonitorPort() runs on the GUI thread, so the wait cursor stays until it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ValueResult<QString> tried = tryMonitorPort(chosen);
    QApplication::restoreOverrideCursor();
    // On success the label shows the message carried in tried.value; on failure it shows
    // tried.error in the problem colour.
    setTextColour(m_lblTry, colorFromNumber(tried ? 0x008000 : 0x0000C0));
    m_lblTry->setText(tried ? tried.value : tried.error);
}

void frmPortSettings::save()
{
    const MonitorPortSettings chosen = settings();
    const Result saved = saveMonitorPortSettings(chosen);
    if (!saved) {
        showMessage(this, m_state,
                    QStringLiteral("The port settings were not saved.\n\n%1").arg(saved.error));
        // Focus goes to the field most likely at fault: the port field when the port cannot be
        // converted to a name, otherwise the line settings.
        const bool portWrong = serialPortName(chosen.port).value.isEmpty();
        QWidget *field = portWrong ? static_cast<QWidget *>(m_txtPoort) : m_cboSettings;
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_saved = true;
    // This flag must be cleared before accept(), because anything that reacts to the dialog
    // closing may read it.
    m_state.DialogCancelled = false;
    accept();
}

void frmPortSettings::reject()
{
    // This is set again because a failed save may come first, and Esc, the Cancel button and
    // closing the window all end up here.
    m_state.DialogCancelled = true;
    QDialog::reject();
}

bool frmPortSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key, so the focused child never sees the keys that handleKey()
    // took.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmPortSettings::keyPressEvent(QKeyEvent *event)
{
    // This covers the case where the dialog itself, and not a filtered child, receives the key.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmPortSettings::handleKey(QKeyEvent *event)
{
    // A key pressed with Shift, Ctrl or Alt is passed on, so those combinations keep their normal
    // meaning in the fields.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F5:
        tryPort();
        return true;
    case Qt::Key_F10:
        save();
        return true;
    default:
        return false;
    }
}

} // namespace zpv
