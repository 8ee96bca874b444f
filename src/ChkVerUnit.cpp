#include "ChkVerUnit.h"

#include "CheckThreads.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

// Off unless asked for, e.g. QT_LOGGING_RULES="tarvique.updatecheck.debug=true".
Q_LOGGING_CATEGORY(lcUpdateCheck, "tarvique.updatecheck", QtInfoMsg)

namespace {

// The system's proxy settings (http_proxy and no_proxy, or the desktop's) decide how the
// page is reached, so users behind a proxy hear of updates too.
class SystemProxies : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        return systemProxyForQuery(query);
    }
};

// Redirects are not followed: a 3xx reply arrives as it is and counts as a failure.
QNetworkRequest pageRequest(const QUrl &url, const UpdateSite::Limits &limits)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(limits.inactivity.count()));
    return request;
}

// Adds what has arrived to the body; a body over the limit ends the request as a failure.
void takeBody(QNetworkReply &reply, QByteArray &body, qsizetype maxBody)
{
    body += reply.readAll();
    if (body.size() > maxBody)
        reply.abort();
}

// A success that names another location is a redirect in disguise, and fails as one.
bool isSuccess(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && status >= 200 && status <= 299
           && !reply.hasRawHeader("Location");
}

} // namespace

TChkVer::TChkVer(const QString &version, const QString &page, TForm1 *form, const UpdateSite &site)
    : FVersion(version),
      FPage(page),
      FForm(form),
      m_site(site)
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
    network.setProxyFactory(new SystemProxies);
    const QUrl page(m_site.base + FPage);
    const std::unique_ptr<QNetworkReply> reply(network.get(pageRequest(page, m_site.limits)));
    QByteArray body;
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
            [&] { takeBody(*reply, body, m_site.limits.maxBody); });
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_site.limits.overall, reply.get(), &QNetworkReply::abort);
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
