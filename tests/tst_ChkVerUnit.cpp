/*
 * Tests the update check that the main window starts when it is created. A local test server
 * answers the page route with scripted statuses, bodies, redirects, stalls and resets, and each
 * test opens the window with addresses pointing at it and short limits. A spy on CheckThreads'
 * allFinished signal tells when every check is over. A DialogScript plays the user's answers to
 * the question box, and a BrowserRecorder records the URLs opened. init builds a fresh server and
 * spy for each test, and cleanup closes the window before it drops the proxy environment and the
 * server, so a running check ends while both still exist.
 */
#include "CheckThreads.h"
#include "ChkVerUnit.h"
#include "DialogScript.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

using testsupport::DialogScript;
using testsupport::HttpTestServer;
using testsupport::MessageSeen;
using namespace std::chrono_literals;

namespace {

// Where updateBase points: the test server, a local port nobody listens on, or a host under the
// reserved .invalid domain, which no resolver answers.
enum class Target { Server, RefusedPort, UnknownHost };

// The base the window is given has no final slash: the page name must follow it directly.
const QString kPagePath = QStringLiteral("/update-vantorel.php");
// Target of the redirect rows. init routes it to a page that would bring the question, so a row
// that expects no question shows the redirect was not followed.
const QString kMovedPath = QStringLiteral("/update-moved.php");
const QUrl kDownload(QStringLiteral("https://download.tarvique.test/Brennick.rar"));
// The size limit in kQuickLimits: a body of exactly kMiB bytes still asks, and kMiB + 1 bytes do
// not.
constexpr qsizetype kMiB = 1024 * 1024;

// Short enough for tests, long enough for a busy machine.
constexpr UpdateSite::Limits kQuickLimits{5s, 10s, kMiB};
// A limit a test must never reach: a missing stop or time-out then fails the wait.
constexpr std::chrono::milliseconds kNever = 10min;

using Behaviour = HttpTestServer::Behaviour;

// An HTML reply with no extra headers; the behaviour lets the server stall, reset or never answer
// instead of answering plainly.
HttpTestServer::Reply replyWith(int status, const QByteArray &body, Behaviour behaviour = Behaviour::Answer)
{
    return {status, body, "text/html; charset=utf-8", {}, behaviour};
}

// Takes the reply by value and returns the copy with one more header.
HttpTestServer::Reply withHeader(HttpTestServer::Reply reply, const QByteArray &name, const QByteArray &value)
{
    reply.headers.append({name, value});
    return reply;
}

// The body would bring the question if it were read as the page, so the rows that expect none show
// that neither this body nor the Location target is used, even with status 200 or 201.
HttpTestServer::Reply redirect(int status)
{
    return withHeader(replyWith(status, "10004"), "Location", kMovedPath.toUtf8());
}

// Listens on a free local port and returns its number; the probe is destroyed on return, so
// connections to that port are refused unless something else takes it in between.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when the probe goes
}

// While it lives, the update check writes its debug lines, among them the one it writes
// just before it asks the user.
class UpdateCheckLog
{
public:
    UpdateCheckLog()
    {
        // The filter runs on every category as it is installed: the one it follows must be known first.
        previous = QLoggingCategory::installFilter(nullptr);
        QLoggingCategory::installFilter(&enable);
    }
    // Puts back the filter that was in place before this log, so later tests see the usual logging
    // rules.
    ~UpdateCheckLog() { QLoggingCategory::installFilter(previous); }

private:
    // Runs the earlier filter first, so its rules still hold for every category, and then turns on
    // debug output only for the update check's category.
    static void enable(QLoggingCategory *category)
    {
        previous(category);
        if (qstrcmp(category->categoryName(), "tarvique.updatecheck") == 0)
            category->setEnabled(QtDebugMsg, true);
    }

    // Static because a category filter is a plain function pointer and cannot carry an object.
    static inline QLoggingCategory::CategoryFilter previous = nullptr;
};

} // namespace

// QTest data columns and QFETCH need these types known to the meta-type system.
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
    void systemProxySettingsDecideTheWay_data();
    void systemProxySettingsDecideTheWay();
    void updateRequestGoesOutBeforeThePanesLoad();
    void windowAcceptsInputWhileRequestIsPending();
    void closingTheWindowStopsAPendingRequest();
    void questionNeverOpensWhileTheWindowCloses();

private:
    QString updateBase(Target target) const;
    bool openWindow(Target target);
    bool openWindowOnPendingRequest();

    std::unique_ptr<HttpTestServer> m_server;
    // Set only by the proxy test; cleanup resets it after the window has closed.
    std::unique_ptr<testsupport::EnvironmentGuard> m_proxyEnvironment;
    std::unique_ptr<QSignalSpy> m_checksEnded;
    // Reset to kQuickLimits in init; a test may change it before it opens the window.
    UpdateSite::Limits m_limits;
    testsupport::WindowFixture m_window;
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
    // Made before any window opens, so a check that ends while open() is still running is counted;
    // that is why the tests look at count() before they wait.
    m_checksEnded = std::make_unique<QSignalSpy>(&tarvique::CheckThreads::instance(),
                                                 &tarvique::CheckThreads::allFinished);
}

void TestChkVerUnit::cleanup()
{
    m_window.close();
    m_proxyEnvironment.reset();
    m_server.reset();
}

// Each base ends in "/update-" with no slash; the check adds the page name, so Target::Server
// reaches kPagePath.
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
bool TestChkVerUnit::openWindow(Target target)
{
    // Only the update base and the download address differ from the quiet defaults.
    tarvique::Addresses addresses = testsupport::quietAddresses();
    addresses.updateBase = updateBase(target);
    addresses.download = kDownload;
    return m_window.open(addresses, m_limits);
}

void TestChkVerUnit::replyDecidesWhetherToAsk_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<HttpTestServer::Reply>("reply");
    QTest::addColumn<UpdateSite::Limits>("limits");
    QTest::addColumn<bool>("asks");

    // Returns the QTestData so each caller can stream the expected asks value after the call;
    // limits default to kQuickLimits.
    const auto row = [](const char *name, Target target, const HttpTestServer::Reply &reply,
                        UpdateSite::Limits limits = kQuickLimits) -> QTestData & {
        return QTest::newRow(name) << target << reply << limits;
    };
    const Target server = Target::Server;
    // The rows expect no question when the page holds 10003, even inside other text, and a
    // question for 10004 or an empty page.
    row("page is the version", server, replyWith(200, "10003")) << false;
    row("version among other text", server,
        replyWith(200, "<html><body>Tarvique v10003 (2014)</body></html>"))
        << false;
    row("version inside a longer number", server, replyWith(200, "1000310004")) << false;
    row("other version", server, replyWith(200, "10004")) << true;
    row("empty page", server, replyWith(200, "")) << true;
    row("page at the size limit", server, replyWith(200, QByteArray(kMiB, 'x'))) << true;
    row("page over the size limit", server, replyWith(200, QByteArray(kMiB + 1, 'x'))) << false;
    // Both time limits are set out of reach, so only the size limit can end a body that stalls
    // past kMiB.
    row("page over the size limit, still coming", server,
        replyWith(200, QByteArray(kMiB + 1, 'x'), Behaviour::StallMidBody), {kNever, kNever, kMiB})
        << false;
    row("authentication demanded", server,
        withHeader(replyWith(401, "10004"), "WWW-Authenticate", "Basic realm=\"update\""))
        << false;
    row("not modified", server, replyWith(304, "")) << false;
    row("not found", server, replyWith(404, "10004")) << false;
    row("server error", server, replyWith(500, "10004")) << false;
    row("moved permanently", server, redirect(301)) << false;
    row("found elsewhere", server, redirect(302)) << false;
    row("success naming another location", server, redirect(200)) << false;
    row("created elsewhere", server, redirect(201)) << false;
    row("connection reset mid-body", server, replyWith(200, "10004", Behaviour::ResetMidBody)) << false;
    row("refused connection", Target::RefusedPort, {}) << false;
    row("unknown host", Target::UnknownHost, {}) << false;
    // Limits are given as inactivity, overall, size; with one time limit at 500 ms and the other
    // at kNever, only the short one can end the wait.
    row("never answers: inactivity limit", server, replyWith(200, "10004", Behaviour::NeverAnswer),
        {500ms, kNever, kMiB})
        << false;
    row("never answers: overall deadline", server, replyWith(200, "10004", Behaviour::NeverAnswer),
        {kNever, 500ms, kMiB})
        << false;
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

    QVERIFY(openWindow(target));
    // wait would miss a signal already emitted, so a check that ended during openWindow is caught
    // by the count.
    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), QStringList{});
    QCOMPARE(browser.opened, QList<QUrl>{});
    // Exactly one request to the page: no retry, and no request to kMovedPath.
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

    QVERIFY(openWindow(Target::Server));
    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), QStringList{});
    // The question box is checked in full: text, blank title, icon, buttons and which button is
    // the default.
    QCOMPARE(seen.text, QString("软件版本已更新,是否下载新版软件?"));
    QCOMPARE(seen.title, QString(" "));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    QCOMPARE(browser.opened, opened);
}

// The proxy answers for a site that does not exist; the local site answers for itself.
void TestChkVerUnit::systemProxySettingsDecideTheWay_data()
{
    QTest::addColumn<bool>("proxySet");
    QTest::addColumn<QString>("noProxy");
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("http_proxy set") << true << "" << true;
    QTest::newRow("no proxy set") << false << "" << false;
    QTest::newRow("site in no_proxy") << true << "127.0.0.1" << false;
}

void TestChkVerUnit::systemProxySettingsDecideTheWay()
{
    QFETCH(bool, proxySet);
    QFETCH(QString, noProxy);
    QFETCH(bool, viaProxy);
    // A name no resolver answers here, so only the proxy can serve it; the proxy's route is keyed
    // by the full URL because requests to a proxy carry it whole.
    const QString site = QStringLiteral("http://update.tarvique.test/update-");
    HttpTestServer proxy;
    QVERIFY(proxy.isListening());
    proxy.route(site + QStringLiteral("vantorel.php"), replyWith(200, "10004"));
    m_server->route(kPagePath, replyWith(200, "10004"));
    m_proxyEnvironment = std::make_unique<testsupport::EnvironmentGuard>(
        QByteArrayList{"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"});
    if (proxySet)
        qputenv("http_proxy", proxy.url(QStringLiteral("/")).toString().toUtf8());
    // Set even when empty, so each row starts from a known no_proxy.
    qputenv("no_proxy", noProxy.toUtf8());
    DialogScript script;
    script.then(DialogScript::press(QMessageBox::No));

    tarvique::Addresses addresses = testsupport::quietAddresses();
    // The proxy rows use the site only the proxy can answer; the others use the local server
    // directly.
    addresses.updateBase = viaProxy ? site : updateBase(Target::Server);
    QVERIFY(m_window.open(addresses, m_limits));
    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QVERIFY2(script.playedOut(), qPrintable(script.report()));
    // Exactly one of the two servers saw the request, which shows which way it took.
    QCOMPARE(proxy.requestedPaths().size(), viaProxy ? 1 : 0);
    QCOMPARE(m_server->requestedPaths().size(), viaProxy ? 0 : 1);
}

void TestChkVerUnit::updateRequestGoesOutBeforeThePanesLoad()
{
    m_server->route(kPagePath, replyWith(200, "10003"));
    m_server->route(QStringLiteral("/upper.html"), replyWith(200, "<p>upper</p>"));
    m_server->route(QStringLiteral("/lower.html"), replyWith(200, "<p>lower</p>"));
    QSignalSpy requested(m_server.get(), &HttpTestServer::requested);
    tarvique::Addresses addresses = testsupport::quietAddresses();
    addresses.updateBase = updateBase(Target::Server);
    addresses.ad1 = m_server->url(QStringLiteral("/upper.html"));
    addresses.ad2 = m_server->url(QStringLiteral("/lower.html"));

    // Created without being shown, so the connection to adPanesCreated is in place before anything
    // loads.
    TForm1 *window = m_window.create(addresses, m_limits);
    bool updateRequestFirst = false;
    connect(window, &TForm1::adPanesCreated, this, [&] {
        // The pages load only after this; the update check connects from a thread of its own.
        updateRequestFirst = m_server->connectionCount() > 0 || m_server->waitForConnection(10'000);
    });
    window->show();
    // Three requests are awaited: the update page and the two panes; one wait may catch only one
    // of them.
    while (requested.count() < 3)
        QVERIFY(requested.wait(30'000));
    QVERIFY(updateRequestFirst);
    QStringList paths = m_server->requestedPaths();
    // Arrival order is not fixed, so the paths are sorted; updateRequestFirst already checked that
    // the update request came first.
    paths.sort();
    QCOMPARE(paths, (QStringList{"/lower.html", "/update-vantorel.php", "/upper.html"}));
}

// The server holds the request open; only the program itself can end it.
bool TestChkVerUnit::openWindowOnPendingRequest()
{
    m_limits.inactivity = kNever;
    m_limits.overall = kNever;
    m_server->route(kPagePath, replyWith(200, "10004", Behaviour::NeverAnswer));
    QSignalSpy requested(m_server.get(), &HttpTestServer::requested);
    // True only once the server has seen the request, so the check is surely pending when a test
    // goes on.
    return openWindow(Target::Server) && (!requested.isEmpty() || requested.wait(30'000));
}

void TestChkVerUnit::windowAcceptsInputWhileRequestIsPending()
{
    QVERIFY(openWindowOnPendingRequest());
    testsupport::typeText(m_window->Edit1, "手机");
    testsupport::typeText(m_window->Memo2, "价格\n品牌");
    QVERIFY(m_window.clickButtons("2"));
    // Typing and clicking work while the request hangs, and the check has still not ended.
    QCOMPARE(m_window->Memo1->toPlainText(), QString("1. 手机 价格 品牌"));
    QCOMPARE(m_checksEnded->count(), 0);
}

void TestChkVerUnit::closingTheWindowStopsAPendingRequest()
{
    // An empty script: any dialog the closing window opened would show up as unexpected.
    DialogScript script;
    QVERIFY(openWindowOnPendingRequest());
    m_window.close();
    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QCOMPARE(script.unexpected(), QStringList{});
}

// A newer version is announced just as the program ends. From the moment the reply goes
// out this thread handles no event until the window is being deleted, so the checker's
// question, which waits for this thread, is handled only while the window stops the check.
void TestChkVerUnit::questionNeverOpensWhileTheWindowCloses()
{
    // Turns on the debug line that the expected message below has to match.
    UpdateCheckLog log;
    // The checker came as far as its question: the test did hit the moment it aims at.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("a newer version is out$"));
    m_server->route(kPagePath, replyWith(200, "10004", Behaviour::Hold));
    QSignalSpy requested(m_server.get(), &HttpTestServer::requested);
    testsupport::BrowserRecorder browser;
    DialogScript script;
    QVERIFY(openWindow(Target::Server));
    QVERIFY(!requested.isEmpty() || requested.wait(30'000));

    QVERIFY(m_server->answerHeld(10'000)); // the checker has read the page and let it go
    QThread::msleep(200);                  // and has asked this thread its question
    m_window.close();

    QVERIFY(m_checksEnded->count() > 0 || m_checksEnded->wait(30'000));
    QCOMPARE(script.unexpected(), QStringList{});
    // Neither a dialog nor the browser opened, although the page announced a newer version.
    QCOMPARE(browser.opened, QList<QUrl>{});
}

QTEST_MAIN(TestChkVerUnit)
#include "tst_ChkVerUnit.moc"
