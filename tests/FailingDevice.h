#pragma once

#include <QByteArray>
#include <QIODevice>

#include <limits>

namespace testsupport {

// A write-only device that keeps what it takes and misbehaves the way disks and pipes do:
// it may take only part of each write, and it may run out of room, after which every
// write fails with its reason.
class FailingDevice : public QIODevice
{
public:
    static constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();

    struct Faults {
        qint64 bytesPerWrite = kUnlimited; // the most one write takes
        qint64 capacity = kUnlimited;      // bytes taken in all before writes fail
    };

    // Opened for writing.
    explicit FailingDevice(Faults faults);

    static QString fullReason() { return QStringLiteral("No space left on device"); }

    QByteArray taken() const { return m_taken; }
    qint64 writeCalls() const { return m_writeCalls; }
    // Writes tried after one had already failed.
    qint64 writesAfterFailure() const { return m_writesAfterFailure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    Faults m_faults;
    QByteArray m_taken;
    qint64 m_writeCalls = 0;
    qint64 m_writesAfterFailure = 0;
    bool m_failed = false;
};

} // namespace testsupport
