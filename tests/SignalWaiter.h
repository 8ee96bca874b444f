#pragma once

#include <QEventLoop>
#include <QObject>

namespace testsupport {

// Counts a signal's emissions and waits, within its patience, until they reach a number.
// Also serves signals that QSignalSpy cannot record (a reference to a request object).
// A modal dialog still open when the patience runs out blocks every event loop under it:
// it is closed, and counted, so that the waiting test fails instead of hanging.
class SignalWaiter
{
public:
    static constexpr int kPatienceMs = 15000;

    template <typename Sender, typename Signal>
    SignalWaiter(Sender *sender, Signal signal, int patienceMs = kPatienceMs)
        : m_patienceMs(patienceMs)
    {
        QObject::connect(sender, signal, &m_loop, [this] {
            ++m_count;
            m_loop.quit();
        });
    }

    // True once the signal has come count times in all.
    bool wait(int count);

    // Dialogs closed so far because a wait ran out of patience.
    static int dialogsClosed();
    static void resetDialogsClosed();

private:
    QEventLoop m_loop;
    int m_count = 0;
    int m_patienceMs;
};

} // namespace testsupport
