#pragma once

#include <QObject>

class QSocketNotifier;

namespace zpv {

// Turns SIGTERM and SIGINT into a Qt signal on the user-interface thread.
// The handler only writes the signal number to a pipe; everything else
// (saving the lists, quitting) runs from the event loop.
class QuitSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignalWatcher(QObject *parent = nullptr);
    ~QuitSignalWatcher() override;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zpv
