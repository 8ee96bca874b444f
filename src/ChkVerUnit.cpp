#include "ChkVerUnit.h"

#include "Unit1.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

// Off unless asked for, e.g. QT_LOGGING_RULES="tarvique.updatecheck.debug=true".
Q_LOGGING_CATEGORY(lcUpdateCheck, "tarvique.updatecheck", QtInfoMsg)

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

namespace {

// Redirects are not followed: a 3xx reply arrives as it is and counts as a failure.
QNetworkRequest pageRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(TChkVer::limits.inactivity.count()));
    return request;
}

// Adds what has arrived to the body; a body over the limit ends the request as a failure.
void takeBody(QNetworkReply &reply, QByteArray &body)
{
    body += reply.readAll();
    if (body.size() > TChkVer::limits.maxBody)
        reply.abort();
}

bool isSuccess(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

} // namespace

TChkVer::Limits TChkVer::limits;

TChkVer::TChkVer(const QString &version, const QString &page, TForm1 *form)
    : FVersion(version),
      FPage(page),
      FForm(form),
      m_updateBase(form->addresses().updateBase)
{
    tarvique::CheckThreads::instance().start(this);
}

void TChkVer::run()
{
    try {
        Execute();
    } catch (...) {
        // A failed check is as good as no news.
    }
}

void TChkVer::Execute()
{
    const std::optional<QByteArray> page = fetchPage();
    if (page && !page->contains(FVersion.toUtf8()))
        QMetaObject::invokeMethod(this, &TChkVer::NotifyNewVersion, Qt::BlockingQueuedConnection);
}

std::optional<QByteArray> TChkVer::fetchPage()
{
    QNetworkAccessManager network;
    const QUrl page(m_updateBase + FPage);
    const std::unique_ptr<QNetworkReply> reply(network.get(pageRequest(page)));
    QByteArray body;
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { takeBody(*reply, body); });
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limits.overall, reply.get(), &QNetworkReply::abort);
    loop.exec(); // also ends when the program stops this thread (QThread::quit)
    if (!reply->isFinished() || !isSuccess(*reply))
        return std::nullopt; // an unfinished request ends with its reply
    return body;
}

void TChkVer::NotifyNewVersion()
{
    qCDebug(lcUpdateCheck) << "the update page lacks" << FVersion << "- a newer version is out";
    AskForUpdate();
}
