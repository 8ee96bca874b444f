#include "SignalWaiter.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testsupport {

namespace {

int closedDialogs = 0;

void closeModalDialog()
{
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        ++closedDialogs;
        dialog->close();
    }
}

} // namespace

bool SignalWaiter::wait(int count)
{
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &m_loop, [this] {
        closeModalDialog();
        m_loop.quit();
    });
    patience.start(m_patienceMs);
    while (m_count < count && patience.isActive())
        m_loop.exec();
    return m_count >= count;
}

int SignalWaiter::dialogsClosed()
{
    return closedDialogs;
}

void SignalWaiter::resetDialogsClosed()
{
    closedDialogs = 0;
}

} // namespace testsupport
