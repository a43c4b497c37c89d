/*
 * Edits the current release's date, start time and release point and saves them through
 * RaceState::updateParameters(). The point list is filled from the database. When the release's
 * own point is not among its rows, an extra first entry flagged with OwnPointRole stands for it,
 * so saving without picking another keeps the release's own values. update() checks the date
 * first, then the time, and stores nothing until both pass; only a successful save clears
 * DialogCancelled. Typing in the date field is filtered key by key through ValidateKey using the
 * field's Tag property.
 */
#include "frmparameters.h"

#include "clubqueries.h"
#include "commandbutton.h"
#include "dialogstate.h"
#include "frmmessage.h"
#include "general.h"
#include "racestate.h"
#include "releaseinput.h"

#include <cmdmm.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace zpv {

namespace {

// Stored as the date field's Tag property and handed to ValidateKey with each typed key.
constexpr auto DateTag = "/D ";

// The roles start at Qt::UserRole so they cannot clash with the item's display text.
enum ReleasePointRole
{
    IdRole = Qt::UserRole,
    XRole,
    YRole,
    OwnPointRole // the release's own point, which is no Losplaats row
};

} // namespace

frmParameters::frmParameters(RaceState &state, DialogState &dialog, QWidget *parent)
    : QDialog(parent), m_state(state), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmParameters"));
    setWindowTitle(QStringLiteral("Release parameters"));
    setModal(true);
    // Left without an answer (the program ending under it): nothing was chosen.
    m_dialog.DialogCancelled = true;

    m_txtdatum = new QLineEdit(this);
    m_txtdatum->setObjectName(QStringLiteral("txtdatum"));
    m_txtdatum->setMaxLength(10);
    m_txtdatum->setProperty("Tag", QString::fromLatin1(DateTag));
    m_txtdatum->installEventFilter(this);
    m_txtTijd = new QLineEdit(this);
    m_txtTijd->setObjectName(QStringLiteral("txtTijd"));
    m_txtTijd->setMaxLength(8);
    m_txtTijd->setProperty("Tag", QStringLiteral("/N "));
    m_txtTijd->installEventFilter(this);
    m_lstLosplaats = new QComboBox(this);
    m_lstLosplaats->setObjectName(QStringLiteral("lstLosplaats"));
    m_lstLosplaats->setMinimumWidth(220);
    m_lstLosplaats->installEventFilter(this);

    m_cmdOk = makeCommandButton(this, QStringLiteral("cmdOk"), QStringLiteral("Update [F10]"));
    m_cmdcancel =
        makeCommandButton(this, QStringLiteral("cmdcancel"), QStringLiteral("Cancel [ESC]"));
    connect(m_cmdOk, &cmdMM::Click, this, &frmParameters::update);
    connect(m_cmdcancel, &cmdMM::Click, this, &frmParameters::reject);
    m_cmdOk->installEventFilter(this);
    m_cmdcancel->installEventFilter(this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 0);
    fields->addWidget(m_txtdatum, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Racetime"), this), 1, 0);
    fields->addWidget(m_txtTijd, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Racepoint"), this), 2, 0);
    fields->addWidget(m_lstLosplaats, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdOk);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdcancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    loadReleasePoints();
    const ReleaseInfo &release = state.CurrentRelease();
    // findData gives -1 when no row carries the release's location id, including when the database
    // load failed and the list is empty.
    const int current = m_lstLosplaats->findData(release.IDLocation, IdRole);
    if (current >= 0) {
        m_lstLosplaats->setCurrentIndex(current);
    } else {
        // A point that is no Losplaats row (the training flight's): the
        // release keeps its own unless the operator picks one of the list.
        m_lstLosplaats->insertItem(0, release.PlaceName);
        m_lstLosplaats->setItemData(0, release.IDLocation, IdRole);
        m_lstLosplaats->setItemData(0, release.X, XRole);
        m_lstLosplaats->setItemData(0, release.Y, YRole);
        // This flag makes update() take the point from the current release instead of from the
        // item data.
        m_lstLosplaats->setItemData(0, true, OwnPointRole);
        m_lstLosplaats->setCurrentIndex(0);
    }
    m_txtTijd->setText(release.LosTijd);
    m_txtdatum->setText(release.Datum);
}

void frmParameters::loadReleasePoints()
{
    const ValueResult<QList<ReleasePoint>> points =
        zpv::loadReleasePoints(m_state.database(), m_state.DecimalSeparator());
    if (!points) {
        // The error is kept, not shown, because the dialog is not visible yet; showEvent() reports
        // it.
        m_loadError = points.error;
        return;
    }
    for (const ReleasePoint &point : points.value) {
        m_lstLosplaats->addItem(point.Losplaats);
        const int item = m_lstLosplaats->count() - 1;
        m_lstLosplaats->setItemData(item, point.IDLosplaats, IdRole);
        m_lstLosplaats->setItemData(item, point.X, XRole);
        m_lstLosplaats->setItemData(item, point.Y, YRole);
    }
    // The first point is selected for a start; the constructor then moves to the release's own
    // point.
    if (m_lstLosplaats->count() > 0)
        m_lstLosplaats->setCurrentIndex(0);
}

void frmParameters::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus and selection are reset on every showing, while the load error is shown only once.
    m_txtdatum->setFocus(Qt::OtherFocusReason);
    m_txtdatum->selectAll();
    if (!m_loadError.isEmpty() && !m_errorShown) {
        m_errorShown = true;
        // Deferred with a zero timer so the message opens after the dialog has appeared, not from
        // inside its show handling.
        QTimer::singleShot(0, this, [this] {
            showMessage(this, m_dialog,
                        QStringLiteral("The release points could not be read from the database."),
                        m_loadError);
        });
    }
}

void frmParameters::update()
{
    ReleaseParameters parameters;
    parameters.LosTijd = m_txtTijd->text().trimmed();
    parameters.Datum = m_txtdatum->text().trimmed();
    // Nothing is stored until both are valid; the wrong field gets the focus.
    for (const auto &[check, field] :
         {std::pair{checkReleaseDate(parameters.Datum), m_txtdatum},
          std::pair{checkReleaseTime(parameters.LosTijd), m_txtTijd}}) {
        if (!check) {
            showMessage(this, m_dialog, check.error);
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            return;
        }
    }
    const int item = m_lstLosplaats->currentIndex();
    // With an empty list (item -1), neither branch runs and the place fields are left unset.
    if (item >= 0 && m_lstLosplaats->itemData(item, OwnPointRole).toBool()) {
        const ReleaseInfo &release = m_state.CurrentRelease();
        parameters.IDLocation = release.IDLocation;
        parameters.PlaceName = release.PlaceName;
        parameters.X = release.X;
        parameters.Y = release.Y;
    } else if (item >= 0) {
        parameters.IDLocation = m_lstLosplaats->itemData(item, IdRole).toInt();
        parameters.PlaceName = Nz(m_lstLosplaats->itemText(item));
        parameters.X = m_lstLosplaats->itemData(item, XRole).toFloat();
        parameters.Y = m_lstLosplaats->itemData(item, YRole).toFloat();
    }
    const Result result = m_state.updateParameters(parameters);
    if (!result) {
        showMessage(this, m_dialog, QStringLiteral("The release parameters could not be saved."),
                    result.error);
        return;
    }
    m_dialog.DialogCancelled = false;
    accept();
}

void frmParameters::reject()
{
    m_dialog.DialogCancelled = true;
    QDialog::reject();
}

bool frmParameters::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key))
            return true;
        // Only printable characters are filtered; control codes below 32, such as Backspace, pass
        // through untouched.
        if (watched == m_txtdatum && !key->text().isEmpty() && key->text().at(0).unicode() > 31) {
            // Only what the date field's Tag allows is taken.
            char16_t code = key->text().at(0).unicode();
            // ValidateKey may reject the key or change it. A rejected key is swallowed, and a
            // changed one is inserted in place of the original, which is then dropped.
            if (!ValidateKey(m_txtdatum->text(), m_txtdatum->property("Tag").toString(), code,
                             int(m_txtdatum->selectedText().size()), m_state.DecimalSeparator()))
                return true;
            if (code != key->text().at(0).unicode()) {
                m_txtdatum->insert(QString(QChar(code)));
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn && watched == m_txtdatum) {
        // Deferred until the focus change has been handled, so the whole date ends up selected
        // whenever the field is entered.
        QTimer::singleShot(0, m_txtdatum, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void frmParameters::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool frmParameters::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F10:
        // Shift+F10 is left unhandled, while Escape cancels whatever the modifiers.
        if (event->modifiers() & Qt::ShiftModifier)
            return false;
        update();
        return true;
    default:
        return false;
    }
}

} // namespace zpv
