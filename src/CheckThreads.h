#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace tarvique {

// The update check's threads. Each one is deleted on the main thread once it has finished;
// before the program ends, every one still running is stopped and waited for.
class CheckThreads : public QObject
{
    Q_OBJECT

public:
    static CheckThreads &instance();

    // Takes over a thread made on the calling thread and starts it.
    void start(QThread *thread);

    // Main thread only. Makes every coming question answer No, stops the request and waits
    // for every thread while the main thread keeps serving them.
    void stopAll();
    bool isStopping() const { return m_stopping; }

signals:
    // The last thread has ended and has been deleted.
    void allFinished();

private:
    CheckThreads();
    QList<QPointer<QThread>> unfinished();
    void forgetDeleted();

    QMutex m_mutex;
    QList<QPointer<QThread>> m_threads;
    bool m_stopping = false;
};

} // namespace tarvique
