#include "FailingDevice.h"

#include <algorithm>

namespace testsupport {

FailingDevice::FailingDevice(Faults faults)
    : m_faults(faults)
{
    open(QIODevice::WriteOnly);
}

qint64 FailingDevice::writeData(const char *data, qint64 size)
{
    ++m_writeCalls;
    if (m_failed)
        ++m_writesAfterFailure;
    const qint64 room = m_faults.capacity - m_taken.size();
    if (room <= 0) {
        m_failed = true;
        setErrorString(fullReason());
        return -1;
    }
    const qint64 taken = std::min({size, m_faults.bytesPerWrite, room});
    m_taken.append(data, taken);
    return taken;
}

} // namespace testsupport
