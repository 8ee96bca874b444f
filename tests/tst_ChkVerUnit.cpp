#include "ChkVerUnit.h"
#include "DialogScript.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "CheckThreads.h"
#include "Unit1.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using testsupport::DialogScript;
using testsupport::HttpTestServer;
using testsupport::MessageSeen;
using namespace std::chrono_literals;

namespace {

enum class Target { Server, RefusedPort, UnknownHost };

// The base the window is given has no final slash: the page name must follow it directly.
const QString kPagePath = QStringLiteral("/update-vantorel.php");
const QString kMovedPath = QStringLiteral("/update-moved.php");
const QUrl kDownload(QStringLiteral("https://download.tarvique.test/Brennick.rar"));
constexpr qsizetype kMiB = 1024 * 1024;

// Short enough for tests, long enough for a busy machine.
constexpr UpdateSite::Limits kQuickLimits{5s, 10s, kMiB};
// A limit a test must never reach: a missing stop or time-out then fails the wait.
constexpr std::chrono::milliseconds kNever = 10min;

using Behaviour = HttpTestServer::Behaviour;

HttpTestServer::Reply replyWith(int status, const QByteArray &body,
                                Behaviour behaviour = Behaviour::Answer)
{
    return {status, body, "text/html; charset=utf-8", {}, behaviour};
}

HttpTestServer::Reply redirect(int status)
{
    HttpTestServer::Reply moved = replyWith(status, "10004");
    moved.headers.append({"Location", kMovedPath.toUtf8()});
    return moved;
}

quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when the probe goes
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(HttpTestServer::Reply)
Q_DECLARE_METATYPE(UpdateSite::Limits)

class TestChkVerUnit : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testsupport::prepareProcess(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replyDecidesWhetherToAsk_data();
    void replyDecidesWhetherToAsk();
    void answerDecidesWhatOpens_data();
    void answerDecidesWhatOpens();
    void windowAcceptsInputWhileRequestIsPending();
    void closingTheWindowStopsAPendingRequest();

private:
    QString updateBase(Target target) const;
    void openWindow(Target target);
    void openWindowOnPendingRequest();

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<QSignalSpy> m_checksEnded;
    UpdateSite::Limits m_limits;
    TForm1 *m_window = nullptr;
};

void TestChkVerUnit::initTestCase()
{
    testsupport::prepareApplication();
}

void TestChkVerUnit::init()
{
    m_limits = kQuickLimits;
    m_server = std::make_unique<HttpTestServer>();
    QVERIFY(m_server->isListening());
    m_server->route(kMovedPath, replyWith(200, "10004"));
    m_checksEnded = std::make_unique<QSignalSpy>(&tarvique::CheckThreads::instance(),
                                                 &tarvique::CheckThreads::allFinished);
}

void TestChkVerUnit::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_server.reset();
}

QString TestChkVerUnit::updateBase(Target target) const
{
    switch (target) {
    case Target::Server:
        return m_server->url(QStringLiteral("/update-")).toString();
    case Target::RefusedPort:
        return QStringLiteral("http://127.0.0.1:%1/update-").arg(refusedPort());
    case Target::UnknownHost:
        return QStringLiteral("http://update.tarvique.invalid/update-");
    }
    return {};
}

// The window starts the check as it is created.
void TestChkVerUnit::openWindow(Target target)
{
    tarvique::Addresses addresses = testsupport::quietAddresses();
    addresses.updateBase = updateBase(target);
    addresses.download = kDownload;
    m_window = new TForm1(addresses, m_limits);
    m_window->show();
}

void TestChkVerUnit::replyDecidesWhetherToAsk_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<HttpTestServer::Reply>("reply");
    QTest::addColumn<UpdateSite::Limits>("limits");
    QTest::addColumn<bool>("asks");

    const auto row = [](const char *name, Target target, const HttpTestServer::Reply &reply,
                        UpdateSite::Limits limits = kQuickLimits) -> QTestData & {
        return QTest::newRow(name) << target << reply << limits;
    };
    const Target server = Target::Server;
    row("page is the version", server, replyWith(200, "10003")) << false;
    row("version among other text", server,
        replyWith(200, "<html><body>Tarvique v10003 (2014)</body></html>")) << false;
    row("version inside a longer number", server, replyWith(200, "1000310004")) << false;
    row("other version", server, replyWith(200, "10004")) << true;
    row("empty page", server, replyWith(200, "")) << true;
    row("page at the size limit", server, replyWith(200, QByteArray(kMiB, 'x'))) << true;
    row("page over the size limit", server, replyWith(200, QByteArray(kMiB + 1, 'x'))) << false;
    row("page over the size limit, still coming", server,
        replyWith(200, QByteArray(kMiB + 1, 'x'), Behaviour::StallMidBody), {kNever, kNever, kMiB})
        << false;
    row("not found", server, replyWith(404, "10004")) << false;
    row("server error", server, replyWith(500, "10004")) << false;
    row("moved permanently", server, redirect(301)) << false;
    row("found elsewhere", server, redirect(302)) << false;
    row("connection reset mid-body", server, replyWith(200, "10004", Behaviour::ResetMidBody))
        << false;
    row("refused connection", Target::RefusedPort, {}) << false;
    row("unknown host", Target::UnknownHost, {}) << false;
    row("never answers: inactivity limit", server, replyWith(200, "10004", Behaviour::NeverAnswer),
        {500ms, kNever, kMiB}) << false;
    row("never answers: overall deadline", server, replyWith(200, "10004", Behaviour::NeverAnswer),
        {kNever, 500ms, kMiB}) << false;
}

void TestChkVerUnit::replyDecidesWhetherToAsk()
{
    QFETCH(Target, target);
    QFETCH(HttpTestServer::Reply, reply);
    QFETCH(UpdateSite::Limits, limits);
    QFETCH(bool, asks);

    m_limits = limits;
    m_server->route(kPagePath, reply);
    testsupport::BrowserRecorder browser;
    DialogScript script;
    if (asks)
        script.then(DialogScript::press(QMessageBox::No));

    openWindow(target);
    QVERIFY(m_checksEnded->wait(30'000));
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), QStringList{});
    QCOMPARE(browser.opened, QList<QUrl>{});
    if (target == Target::Server)
        QCOMPARE(m_server->requestedPaths(), QStringList{kPagePath});
}

void TestChkVerUnit::answerDecidesWhatOpens_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::newRow("Yes opens the download") << QMessageBox::Yes << QList<QUrl>{kDownload};
    QTest::newRow("No opens nothing") << QMessageBox::No << QList<QUrl>{};
}

void TestChkVerUnit::answerDecidesWhatOpens()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<QUrl>, opened);

    m_server->route(kPagePath, replyWith(200, "10004"));
    testsupport::BrowserRecorder browser;
    MessageSeen seen;
    DialogScript script;
    script.then(DialogScript::press(answer, &seen));

    openWindow(Target::Server);
    QVERIFY(m_checksEnded->wait(30'000));
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), QStringList{});
    QCOMPARE(seen.text, QString("软件版本已更新,是否下载新版软件?"));
    QCOMPARE(seen.title, QString(" "));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    QCOMPARE(browser.opened, opened);
}

// The server holds the request open; only the program itself can end it.
void TestChkVerUnit::openWindowOnPendingRequest()
{
    m_limits.inactivity = kNever;
    m_limits.overall = kNever;
    m_server->route(kPagePath, replyWith(200, "10004", Behaviour::NeverAnswer));
    QSignalSpy requested(m_server.get(), &HttpTestServer::requested);
    openWindow(Target::Server);
    QVERIFY(requested.wait(30'000));
}

void TestChkVerUnit::windowAcceptsInputWhileRequestIsPending()
{
    openWindowOnPendingRequest();
    testsupport::typeText(m_window->Edit1, "手机");
    testsupport::typeText(m_window->Memo2, "价格\n品牌");
    QSignalSpy runEnded(m_window, &TForm1::runEnded);
    QTest::mouseClick(m_window->bsSkinButton2, Qt::LeftButton);
    QVERIFY(!m_window->isRunning() || runEnded.wait(30'000));
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. 手机 价格 品牌"));
    QCOMPARE(m_checksEnded->count(), 0);
}

void TestChkVerUnit::closingTheWindowStopsAPendingRequest()
{
    DialogScript script;
    openWindowOnPendingRequest();
    delete m_window;
    m_window = nullptr;
    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QCOMPARE(script.unexpected(), QStringList{});
}

QTEST_MAIN(TestChkVerUnit)
#include "tst_ChkVerUnit.moc"
