#include "CheckThreads.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace tarvique {

CheckThreads &CheckThreads::instance()
{
    static CheckThreads threads;
    return threads;
}

CheckThreads::CheckThreads()
{
    moveToThread(QCoreApplication::instance()->thread());
}

void CheckThreads::start(QThread *thread)
{
    thread->moveToThread(this->thread());
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QObject::destroyed, this, &CheckThreads::forgetDeleted);
    {
        QMutexLocker lock(&m_mutex);
        m_threads.append(thread);
    }
    thread->start();
}

// A thread made but not started yet ignores the stop request; the next round repeats it.
void CheckThreads::stopAll()
{
    m_stopping = true;
    for (auto threads = unfinished(); !threads.isEmpty(); threads = unfinished()) {
        for (const QPointer<QThread> &thread : threads) {
            thread->requestInterruption();
            thread->quit();
        }
        for (const QPointer<QThread> &thread : threads)
            while (thread && !thread->wait(20))
                QCoreApplication::processEvents();
    }
    m_stopping = false;
}

QList<QPointer<QThread>> CheckThreads::unfinished()
{
    QMutexLocker lock(&m_mutex);
    QList<QPointer<QThread>> running;
    for (const QPointer<QThread> &thread : std::as_const(m_threads))
        if (thread && !thread->isFinished())
            running.append(thread);
    return running;
}

void CheckThreads::forgetDeleted()
{
    QMutexLocker lock(&m_mutex);
    m_threads.removeIf([](const QPointer<QThread> &thread) { return thread.isNull(); });
    const bool none = m_threads.isEmpty();
    lock.unlock();
    if (none)
        emit allFinished();
}

} // namespace tarvique
