#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <chrono>
#include <optional>

class TForm1;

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

// Asks the update site, once, whether a newer version exists, on a thread of its own; asks
// the user on the main thread when it does. Starts at once and deletes itself when done.
class TChkVer final : public QThread
{
    Q_OBJECT

public:
    // How long the request may take and how large the page may be.
    struct Limits {
        std::chrono::milliseconds inactivity{30'000};
        std::chrono::milliseconds overall{60'000};
        qsizetype maxBody = 1024 * 1024;
    };
    static Limits limits;

    TChkVer(const QString &version, const QString &page, TForm1 *form);

    QString FVersion;
    QString FPage;
    TForm1 *FForm;

protected:
    void run() override;
    void Execute();

private:
    // The page's body, or nothing on any failure.
    std::optional<QByteArray> fetchPage();
    void NotifyNewVersion();

    QString m_updateBase;
};
