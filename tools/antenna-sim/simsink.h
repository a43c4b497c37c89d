#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

// Where the simulator's bytes go: a pseudo-terminal it makes, or a serial
// port it is given.

namespace antennasim {

class Sink
{
public:
    virtual ~Sink() = default;
    // Blocks until every byte is written. False on a failure (errorString()).
    virtual bool write(const QByteArray &bytes) = 0;
    // Waits until a reader has the line open (a pseudo-terminal only knows).
    // False when none came within `timeoutSeconds` (negative: no limit).
    virtual bool waitForReader(double timeoutSeconds) = 0;
    virtual bool readerPresent() const = 0;
    // Waits until the reader has taken every byte written (or has gone).
    virtual void waitUntilDrained(double timeoutSeconds) = 0;
    virtual QString errorString() const = 0;
};

// A pseudo-terminal: the monitor opens devicePath(). The master end is raw,
// so every byte value passes unchanged.
class PtySink : public Sink
{
public:
    PtySink();
    ~PtySink() override;
    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }
    // A symbolic link at `linkPath` to the device (replacing an old link).
    bool makeLink(const QString &linkPath);

    bool write(const QByteArray &bytes) override;
    bool waitForReader(double timeoutSeconds) override;
    bool readerPresent() const override;
    void waitUntilDrained(double timeoutSeconds) override;
    QString errorString() const override { return m_error; }

private:
    int m_master = -1;
    QString m_path;
    QString m_link;
    QString m_error;
};

class PortSink : public Sink
{
public:
    bool open(const QString &portSetting, const QString &lineSetting);
    bool write(const QByteArray &bytes) override;
    bool waitForReader(double) override { return true; }
    bool readerPresent() const override { return m_port.isOpen(); }
    void waitUntilDrained(double) override {}
    QString errorString() const override { return m_error; }

private:
    QSerialPort m_port;
    QString m_error;
};

} // namespace antennasim
