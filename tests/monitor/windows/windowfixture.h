#pragma once

// A demo club on a temporary root (made by zpvdb's own code), the race state
// started on it the way the monitor starts, a release left with readings in
// its journal beyond its files, and a script that answers the modal dialogs
// the windows open.

#include "../data/racefixture.h"
#include "demo.h"
#include "dialogstate.h"
#include "gridmodels.h"
#include "racedatabase.h"
#include "racestate.h"
#include "releasefiles.h"
#include "rootfolder.h"

#include <cmdmm.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace fixture {

struct DemoRoot
{
    QTemporaryDir dir;
    QString root;
    QString error;

    explicit DemoRoot(int pigeons = 40)
    {
        root = dir.path();
        zpvdb::DemoOptions options;
        options.pigeons = pigeons;
        const zpv::ValueResult<QString> made = zpvdb::makeDemo(root, options);
        if (!made.ok)
            error = made.error;
    }
    bool ok() const { return dir.isValid() && error.isEmpty(); }
    QString folder() const { return zpv::releaseFolder(root); }
    QString file(const QString &name) const { return zpv::resolvePath(folder(), name); }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
    QByteArray bytes(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    zpv::PigeonList pigeonFile(const QString &name) const
    {
        return zpv::readPigeonFile(folder(), name).list;
    }

    std::unique_ptr<zpv::RaceState> startState()
    {
        zpv::ValueResult<zpv::StartupData> startup = zpv::runDataStartup(root);
        if (!startup) {
            error = startup.error;
            return {};
        }
        return std::make_unique<zpv::RaceState>(std::move(startup.value));
    }
};

// A reading of `code` by unit 1, antenna 1 at 09:30:`second`.`hundredths`.
inline zpv::Detection readingAt(const QString &code, int second, int hundredths = 0)
{
    zpv::Detection d;
    d.UnitNo = 1;
    d.AntennaNo = 1;
    d.ELCode = code.toLatin1();
    d.Hour = 9;
    d.Minute = 30;
    d.Second = qint16(second);
    d.Hundredths = qint16(hundredths);
    return d;
}

// A release that a monitor left with readings journaled but not yet saved:
// the release file `from` copied as <stem>.LOS (dated `date`) with its basket
// and arrival files, taken up by `state`, and a reading of each of `bands`
// (unit 1, antenna 1, at 09:40:00, 09:40:01, ...) journaled and processed
// as the receive loop does, with no save. `state` then takes up training.LOS,
// so <stem>.LOG holds those readings beyond the files. Empty on success.
inline QString leaveJournalAhead(zpv::RaceState &state, const QString &from, const QString &stem,
                                 const QString &date, const QStringList &bands)
{
    const QString folder = state.releaseFolder();
    zpv::ReleaseReadResult read = zpv::ReadRelease(folder, from);
    if (!read.status)
        return read.status.error;
    zpv::ReleaseInfo copy = read.release;
    copy.Datum = date;
    copy.BasketFile = stem + QStringLiteral(".BIN");
    copy.ArrivalFile = stem + QStringLiteral(".AAN");
    if (const zpv::Result written = zpv::WriteRelease(folder, copy); !written)
        return written.error;
    for (const auto &[source, target] : {std::pair{read.release.BasketFile, copy.BasketFile},
                                         std::pair{read.release.ArrivalFile, copy.ArrivalFile}}) {
        if (!QFile::copy(zpv::resolvePath(folder, source), folder + QLatin1Char('/') + target))
            return QStringLiteral("%1 not copied").arg(source);
    }
    if (const zpv::Result taken = state.takeUpReleaseFile(stem + QStringLiteral(".LOS")); !taken)
        return taken.error;
    for (int i = 0; i < bands.size(); ++i) {
        const zpv::Detection reading = detection(bands[i].toLatin1(), 1, 1, 9, 40, i);
        if (!state.journalFrame(frameOf(reading)))
            return state.journalError();
        state.ProcessDetection(reading);
    }
    const zpv::Result away = state.takeUpReleaseFile(QStringLiteral("training.LOS"));
    return away ? QString() : away.error;
}

// The child of `window` named `name`: the tests find controls the way the
// operator does, by what they are, not through accessors of the window. A
// control that is not there ends the test at once, naming it.
template <class T = QWidget> T *child(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               T::staticMetaObject.className(), qPrintable(name));
    return found;
}
inline QLabel *label(const QObject &window, const QString &name)
{
    return child<QLabel>(window, name);
}
inline cmdMM *button(const QObject &window, const QString &name)
{
    return child<cmdMM>(window, name);
}
inline QTableView *grid(const QObject &window, const QString &name)
{
    return child<QTableView>(window, name);
}
// The rows of the main window's status panel, as its values are named
// (lblStatus_0..6).
enum StatusRow
{
    BytesWaiting = 0, // "Contact:"
    PigeonsOut,       // "Pigeons Out: "
    Arrived,          // "IN : "
    Strays,           // "Pigeons NB : "
    Elapsed,          // "Time :"
    StatusError,      // "Error:" (also the antenna of the last frame)
    QueuePosition     // the detection queue's read and write positions
};
// The main window's value `row` of the status panel, and command button `index`.
inline QLabel *lblStatus(const QObject &window, int row)
{
    return label(window, QStringLiteral("lblStatus_%1").arg(row));
}
inline cmdMM *cmdKeuze(const QObject &window, int index)
{
    return button(window, QStringLiteral("cmdKeuze_%1").arg(index));
}
// The model of grid `gridName`, as the grid model it is.
template <class Model> Model *gridModel(const QObject &window, const QString &gridName)
{
    auto *model = qobject_cast<Model *>(grid(window, gridName)->model());
    if (!model)
        qFatal("%s shows no %s", qPrintable(gridName), Model::staticMetaObject.className());
    return model;
}

// Answers the modal dialogs that open, in order. Each step names the dialog
// class it expects and what to do with it. A dialog that is not expected is
// recorded and closed, so a wrong turn fails the test instead of hanging it.
class ModalScript : public QObject
{
public:
    using Action = std::function<void(QDialog *)>;

    ModalScript()
    {
        // Only the newest script answers.
        current() = this;
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start();
    }

    ~ModalScript() override
    {
        if (current() == this)
            current() = nullptr;
    }

    ModalScript &expect(const char *className, Action action)
    {
        m_steps.append({QByteArray(className), std::move(action)});
        return *this;
    }

    // Every step ran.
    bool done() const { return m_next == m_steps.size(); }
    QStringList unexpected() const { return m_unexpected; }
    QStringList seen() const { return m_seen; }
    // The messages of unexpected dialogs that had one.
    QStringList unexpectedTexts() const { return m_unexpectedTexts; }

private:
    static ModalScript *&current()
    {
        static ModalScript *script = nullptr;
        return script;
    }

    void poll()
    {
        if (current() != this)
            return;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_handled || !dialog->isVisible())
            return;
        const QByteArray name = dialog->metaObject()->className();
        // A dialog answered before comes to the top again when a message it
        // opened closes, perhaps only for a moment before it closes itself:
        // it is a step only where the script expects it next.
        const bool expectedNext =
            m_next < m_steps.size() && name.endsWith(m_steps[m_next].className);
        if (m_answered.contains(dialog) && !expectedNext)
            return;
        m_handled = dialog;
        m_answered.removeAll(nullptr);
        m_answered.append(dialog);
        m_seen << QString::fromLatin1(name);
        if (expectedNext) {
            // Out of the timer's slot, so the action may open nested dialogs
            // that this script answers too.
            const Action action = m_steps[m_next++].action;
            QTimer::singleShot(0, dialog, [action, dialog] { action(dialog); });
        } else {
            m_unexpected << QString::fromLatin1(name);
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblMessage")))
                m_unexpectedTexts << label->text();
            dialog->reject();
        }
    }

    struct Step
    {
        QByteArray className;
        Action action;
    };
    QTimer m_timer;
    QList<Step> m_steps;
    int m_next = 0;
    QPointer<QDialog> m_handled;
    QList<QPointer<QDialog>> m_answered;
    QStringList m_unexpected;
    QStringList m_seen;
    QStringList m_unexpectedTexts;
};

// Typing into whatever has the focus in `dialog`.
inline void typeKey(QDialog *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key, modifiers);
}
inline void typeChar(QDialog *dialog, char c)
{
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, c);
}

} // namespace fixture
