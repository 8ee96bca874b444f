#include "HttpTestServer.h"
#include "SignalWaiter.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

using testsupport::HttpTestServer;
using testsupport::SignalWaiter;

namespace {

// Longest wait for anything a page does; reached only when a test fails.
constexpr int kPatience = SignalWaiter::kPatienceMs;

// The user's folders for the whole run, so that anything written to disk can be found.
QTemporaryDir &home()
{
    static QTemporaryDir folder;
    return folder;
}

void moveHomeToATemporaryFolder()
{
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, home().path().toUtf8());
}

// Waits, within the patience, for the answer a page hands to a callback.
template <typename Answer, typename Ask>
Answer answerOf(const Ask &ask)
{
    auto answer = std::make_shared<std::optional<Answer>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    ask([answer, waiting](const Answer &value) {
        *answer = value;
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(kPatience, &loop, &QEventLoop::quit);
    loop.exec();
    return answer->value_or(Answer());
}

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    return answerOf<QVariant>([&](const auto &done) { page->runJavaScript(script, done); });
}

QString plainText(QWebEnginePage *page)
{
    return answerOf<QString>([&](const auto &done) { page->toPlainText(done); });
}

// Clicks the middle of a page element with the mouse, as a user would.
bool clickElement(QWebEngineView *pane, const QString &id)
{
    const QVariantList centre =
        evaluate(pane->page(),
                 QStringLiteral("(() => { const box = document.getElementById('%1').getBoundingClientRect();"
                                " return [box.left + box.width / 2, box.top + box.height / 2]; })()")
                     .arg(id))
            .toList();
    if (centre.size() != 2)
        return false;
    const QPoint point(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()));
    QTest::mouseClick(pane->focusProxy(), Qt::LeftButton, {}, point);
    return true;
}

// A page that fits the smaller pane (136 x 78): the given elements, a link in the same window
// at the bottom, then the given script. Elements of class spot are 20 px high bands.
QByteArray pageWith(const QByteArray &elements, const QByteArray &script)
{
    return "<!doctype html><html><head><style>"
           "body { margin: 0; overflow: hidden }"
           ".spot { position: absolute; left: 0; width: 136px; height: 20px; margin: 0;"
           " padding: 0; border: 0; display: block }"
           "</style></head><body>"
           + elements
           + "<a class='spot' id='sameLink' style='top: 50px' href='/next.html'>next</a>"
             "<script>"
           + script + "</script></body></html>";
}

// An ad page: a link to a new window, a button that opens one from its click handler, a
// link in the same window; then the given script.
QByteArray adPage(const QByteArray &script = {})
{
    return pageWith("<a class='spot' id='blankLink' style='top: 0' href='/elsewhere.html'"
                    " target='_blank'>ad</a>"
                    "<button class='spot' id='openButton' style='top: 25px'"
                    " onclick=\"window.open('/popup.html')\">ad</button>",
                    script);
}

HttpTestServer::Reply htmlReply(const QByteArray &body)
{
    HttpTestServer::Reply reply;
    reply.body = body;
    return reply;
}

int visibleWindowCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->isVisible() ? 1 : 0;
    return count;
}

// A page script whose answer appears as the page title "answer:<text>".
QByteArray answering(const QByteArray &expression)
{
    return "Promise.resolve().then(() => " + expression
           + ")"
             ".then(text => { document.title = 'answer:' + text; },"
             " error => { document.title = 'answer:' + error.name; });";
}

// The engine drops clicks on a page that has not been painted yet.
const QByteArray kReportFirstPaint =
    answering("new Promise(painted => new PerformanceObserver(() => painted('painted'))"
              ".observe({type: 'paint', buffered: true}))");

// Shows in the page title that a click reached the page.
const QByteArray kReportClicks = "addEventListener('click', () => { document.title = 'clicked'; }, true);";

// Waits, within the patience, until the page has that title.
bool titleBecomes(QWebEnginePage *page, const QString &title)
{
    SignalWaiter titles(page, &QWebEnginePage::titleChanged);
    for (int changes = 1; page->title() != title; ++changes)
        if (!titles.wait(changes))
            return false;
    return true;
}

// Waits for the title that a script made with answering() sets, and returns it.
QString answerIn(QWebEnginePage *page)
{
    SignalWaiter titles(page, &QWebEnginePage::titleChanged);
    QString title = page->title();
    for (int changes = 1; !title.startsWith("answer:") && titles.wait(changes); ++changes)
        title = page->title();
    return title;
}

// The schemes a page might try to hand to the system's opener besides the web's own.
const char *const kOtherSchemes[] = {"mailto", "someapp", "file"};

// How a test knows that the engine is done with a page's try at another scheme.
enum class Settles {
    AttemptEnds,    // the pane's load of an address of that scheme ends
    PageLoads,      // the ad page's own load ends, which waits for its frames
    NewWindowAsked, // the page asks for a window with an address of that scheme
    NothingComes,   // no load starts at all: the engine refuses it before asking anyone
};

} // namespace

Q_DECLARE_METATYPE(Settles)

class TestAdPane : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        testsupport::prepareProcess();
        moveHomeToATemporaryFolder();
        // A camera and a microphone for pages to ask for; without them a request fails
        // before it reaches the program.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panesLoadTheirOwnPagesAndNothingElse();
    void panesShareOneOffTheRecordProfile();
    void panesRefuseUnknownSchemesInTheEngineToo();
    void clickedNewWindowsOpenThePanesClickThroughAddress_data();
    void clickedNewWindowsOpenThePanesClickThroughAddress();
    void sameWindowLinkNavigatesInsideThePane_data();
    void sameWindowLinkNavigatesInsideThePane();
    void newWindowsWithoutAClickOpenNothing_data();
    void newWindowsWithoutAClickOpenNothing();
    void otherSchemesNeverReachTheSystemOpener_data();
    void otherSchemesNeverReachTheSystemOpener();
    void pageRequestsAreRefusedWithoutADialog_data();
    void pageRequestsAreRefusedWithoutADialog();
    void fileChoosersStayShut();
    void downloadsAreRefused();
    void failedLoadShowsTheEnginesErrorPage();
    void consoleMessagesOfAdsStayOffTheOutput();
    void silentAdServersDoNotHoldUpTheWindow();
    void crashedRendererLeavesTheWindowWorking();
    void nothingIsWrittenToDisk();

private:
    bool openWindow(const QByteArray &upperPage, const QByteArray &lowerPage);
    bool showWindowWatchingPanes(const std::function<void()> &watch);
    tarvique::Addresses siteAddresses() const;
    QString listAfterSchemeOne();
    bool followSameWindowLink(int pane);
    QWebEngineView *view(int pane) const;
    HttpTestServer *site(int pane) const;

    std::unique_ptr<HttpTestServer> m_upperSite;
    std::unique_ptr<HttpTestServer> m_lowerSite;
    std::unique_ptr<testsupport::BrowserRecorder> m_browser;
    testsupport::WindowFixture m_window;
};

void TestAdPane::initTestCase()
{
    testsupport::prepareApplication();
}

void TestAdPane::init()
{
    m_upperSite = std::make_unique<HttpTestServer>();
    m_lowerSite = std::make_unique<HttpTestServer>();
    QVERIFY(m_upperSite->isListening() && m_lowerSite->isListening());
    m_browser = std::make_unique<testsupport::BrowserRecorder>();
    // The system's opener for other schemes records into the same list as the browser.
    for (const char *scheme : kOtherSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), m_browser.get(), "open");
    SignalWaiter::resetDialogsClosed();
}

void TestAdPane::cleanup()
{
    m_window.close();
    for (const char *scheme : kOtherSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    m_browser.reset();
    m_upperSite.reset();
    m_lowerSite.reset();
}

tarvique::Addresses TestAdPane::siteAddresses() const
{
    tarvique::Addresses addresses = testsupport::quietAddresses();
    addresses.ad1 = m_upperSite->url("/upper.html");
    addresses.ad1Click = m_upperSite->url("/upper-click");
    addresses.ad2 = m_lowerSite->url("/lower.html");
    addresses.ad2Click = m_lowerSite->url("/lower-click");
    return addresses;
}

// Serves the two pages, opens the window and waits until both panes have loaded.
bool TestAdPane::openWindow(const QByteArray &upperPage, const QByteArray &lowerPage)
{
    m_upperSite->route("/upper.html", htmlReply(upperPage));
    m_lowerSite->route("/lower.html", htmlReply(lowerPage));
    m_window.create(siteAddresses());
    QSignalSpy upperLoaded(m_window->adweb1, &QWebEngineView::loadFinished);
    QSignalSpy lowerLoaded(m_window->adweb2, &QWebEngineView::loadFinished);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    for (QSignalSpy *loaded : {&upperLoaded, &lowerLoaded})
        if (loaded->isEmpty() && !loaded->wait(kPatience))
            return false;
    return upperLoaded.first().first().toBool() && lowerLoaded.first().first().toBool();
}

// Shows the window made by the test; `watch` sees the panes' pages before they load.
// False when the window or its panes never came.
bool TestAdPane::showWindowWatchingPanes(const std::function<void()> &watch)
{
    QSignalSpy panesCreated(m_window.get(), &TForm1::adPanesCreated);
    connect(m_window.get(), &TForm1::adPanesCreated, this, watch);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get())
           && (!panesCreated.isEmpty() || panesCreated.wait(kPatience));
}

// The window at work: scheme one run from its button, through the event loop.
QString TestAdPane::listAfterSchemeOne()
{
    testsupport::typeText(m_window->Edit1, "a");
    testsupport::typeText(m_window->Memo2, "x");
    return m_window.clickButtons("1") ? m_window->Memo1->toPlainText() : QString();
}

QWebEngineView *TestAdPane::view(int pane) const
{
    return pane == 1 ? m_window->adweb1 : m_window->adweb2;
}

HttpTestServer *TestAdPane::site(int pane) const
{
    return pane == 1 ? m_upperSite.get() : m_lowerSite.get();
}

// Clicks the link to /next.html of a painted page; true when the pane loaded that page.
bool TestAdPane::followSameWindowLink(int pane)
{
    site(pane)->route("/next.html", htmlReply("<!doctype html><p>next</p>"));
    QWebEngineView *adweb = view(pane);
    QSignalSpy loaded(adweb, &QWebEngineView::loadFinished);
    if (!clickElement(adweb, "sameLink") || !loaded.wait(kPatience))
        return false;
    return loaded.first().first().toBool() && adweb->url() == site(pane)->url("/next.html");
}

void TestAdPane::panesLoadTheirOwnPagesAndNothingElse()
{
    QVERIFY(openWindow(adPage(), adPage()));
    QCOMPARE(m_window->adweb1->url(), m_upperSite->url("/upper.html"));
    QCOMPARE(m_window->adweb2->url(), m_lowerSite->url("/lower.html"));
    QCOMPARE(m_upperSite->requestedPaths(), QStringList{"/upper.html"});
    QCOMPARE(m_lowerSite->requestedPaths(), QStringList{"/lower.html"});
    QVERIFY(m_browser->opened.isEmpty());
}

void TestAdPane::panesShareOneOffTheRecordProfile()
{
    QVERIFY(m_window.open(siteAddresses()));
    QWebEngineProfile *profile = m_window->adweb1->page()->profile();
    QCOMPARE(m_window->adweb2->page()->profile(), profile);
    QVERIFY(profile->isOffTheRecord());
}

// The pages refuse every scheme but the web's; the engine's own setting backs that up for
// the schemes it does not know, so that one slip alone does not let a link out.
void TestAdPane::panesRefuseUnknownSchemesInTheEngineToo()
{
    QVERIFY(m_window.open(siteAddresses()));
    for (int pane : {1, 2})
        QCOMPARE(view(pane)->page()->settings()->unknownUrlSchemePolicy(),
                 QWebEngineSettings::DisallowUnknownUrlSchemes);
}

void TestAdPane::clickedNewWindowsOpenThePanesClickThroughAddress_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("clicks");

    QTest::newRow("upper, link to a new window") << 1 << "blankLink" << 1;
    QTest::newRow("upper, button opening a window") << 1 << "openButton" << 1;
    QTest::newRow("upper, link clicked twice") << 1 << "blankLink" << 2;
    QTest::newRow("lower, link to a new window") << 2 << "blankLink" << 1;
    QTest::newRow("lower, button opening a window") << 2 << "openButton" << 1;
    QTest::newRow("lower, button clicked twice") << 2 << "openButton" << 2;
}

void TestAdPane::clickedNewWindowsOpenThePanesClickThroughAddress()
{
    QFETCH(int, pane);
    QFETCH(QString, element);
    QFETCH(int, clicks);

    QVERIFY(openWindow(adPage(kReportFirstPaint), adPage(kReportFirstPaint)));
    QWebEngineView *adweb = view(pane);
    QCOMPARE(answerIn(adweb->page()), QString("answer:painted"));
    const QUrl start = adweb->url();
    SignalWaiter requests(adweb->page(), &QWebEnginePage::newWindowRequested);
    for (int click = 1; click <= clicks; ++click) {
        QVERIFY(clickElement(adweb, element));
        QVERIFY(requests.wait(click));
    }

    const QUrl clickThrough = site(pane)->url(pane == 1 ? "/upper-click" : "/lower-click");
    QCOMPARE(m_browser->opened, QList<QUrl>(clicks, clickThrough));
    QCOMPARE(adweb->url(), start);
    QCOMPARE(visibleWindowCount(), 1);
    for (HttpTestServer *server : {m_upperSite.get(), m_lowerSite.get()})
        QCOMPARE(server->requestedPaths().size(), 1);
}

void TestAdPane::sameWindowLinkNavigatesInsideThePane_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("upper") << 1;
    QTest::newRow("lower") << 2;
}

void TestAdPane::sameWindowLinkNavigatesInsideThePane()
{
    QFETCH(int, pane);

    QVERIFY(openWindow(adPage(kReportFirstPaint), adPage(kReportFirstPaint)));
    QCOMPARE(answerIn(view(pane)->page()), QString("answer:painted"));
    QVERIFY(followSameWindowLink(pane));
    QVERIFY(m_browser->opened.isEmpty());
    QCOMPARE(visibleWindowCount(), 1);
}

void TestAdPane::newWindowsWithoutAClickOpenNothing_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QByteArray>("script");

    const QByteArray onLoad = "window.open('/popup.html');";
    const QByteArray scriptedClick = "document.getElementById('blankLink').click();";
    const QByteArray afterLoad = "setTimeout(() => window.open('/popup.html'), 0);";
    QTest::newRow("upper, window.open while loading") << 1 << onLoad;
    QTest::newRow("upper, script clicks a new-window link") << 1 << scriptedClick;
    QTest::newRow("upper, window.open from a timer") << 1 << afterLoad;
    QTest::newRow("lower, window.open while loading") << 2 << onLoad;
    QTest::newRow("lower, script clicks a new-window link") << 2 << scriptedClick;
    QTest::newRow("lower, window.open from a timer") << 2 << afterLoad;
}

void TestAdPane::newWindowsWithoutAClickOpenNothing()
{
    QFETCH(int, pane);
    QFETCH(QByteArray, script);

    m_upperSite->route("/upper.html", htmlReply(pane == 1 ? adPage(script) : adPage()));
    m_lowerSite->route("/lower.html", htmlReply(pane == 2 ? adPage(script) : adPage()));
    m_window.create(siteAddresses());
    std::optional<SignalWaiter> requests;
    QVERIFY(showWindowWatchingPanes(
        [&] { requests.emplace(view(pane)->page(), &QWebEnginePage::newWindowRequested); }));
    QVERIFY(requests->wait(1));

    QVERIFY(m_browser->opened.isEmpty());
    QCOMPARE(visibleWindowCount(), 1);
}

void TestAdPane::otherSchemesNeverReachTheSystemOpener_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QByteArray>("elements"); // the one to click, if any, is 'bait'
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<Settles>("settles");
    QTest::addColumn<QString>("scheme"); // of the address the page tries
    // A clicked pop-up sends the user's browser to the pane's click-through address, once.
    QTest::addColumn<bool>("opensClickThrough");

    const auto link = [](const QByteArray &href, const QByteArray &target = {}) -> QByteArray {
        return "<a class='spot' id='bait' style='top: 0' href='" + href + "'"
               + (target.isEmpty() ? QByteArray() : " target='" + target + "'") + ">ad</a>";
    };
    const auto button = [](const QByteArray &onClick) -> QByteArray {
        return "<button class='spot' id='bait' style='top: 0' onclick=\"" + onClick + "\">ad</button>";
    };

    // Clicked links in the pane itself.
    QTest::newRow("upper, clicked mailto link")
        << 1 << link("mailto:x@y.z") << QByteArray() << Settles::AttemptEnds << "mailto" << false;
    QTest::newRow("upper, clicked link to an app's scheme")
        << 1 << link("someapp://payload") << QByteArray() << Settles::AttemptEnds << "someapp" << false;
    QTest::newRow("lower, clicked link to an app's scheme")
        << 2 << link("someapp://payload") << QByteArray() << Settles::AttemptEnds << "someapp" << false;
    QTest::newRow("upper, clicked file link")
        << 1 << link("file:///etc/passwd") << QByteArray() << Settles::NothingComes << "file" << false;
    QTest::newRow("upper, clicked web link redirected to an app's scheme")
        << 1 << link("/to-app") << QByteArray() << Settles::AttemptEnds << "someapp" << false;
    // A page the engine itself would show, made by the ad's own script.
    QTest::newRow("upper, clicked link to a blob page")
        << 1 << QByteArray("<a class='spot' id='bait' style='top: 0'>ad</a>")
        << QByteArray("document.getElementById('bait').href = URL.createObjectURL("
                      "new Blob(['<p>blob</p>'], {type: 'text/html'}));")
        << Settles::AttemptEnds << "blob" << false;

    // No click at all.
    QTest::newRow("upper, script sets location on load")
        << 1 << QByteArray()
        << QByteArray("addEventListener('load', () => { location.href = 'someapp://x'; });")
        << Settles::AttemptEnds << "someapp" << false;
    QTest::newRow("upper, frame of an app's scheme")
        << 1 << QByteArray("<iframe src='someapp://x' width='1' height='1'></iframe>") << QByteArray()
        << Settles::PageLoads << "someapp" << false;
    QTest::newRow("upper, script opens a window of an app's scheme on load")
        << 1 << QByteArray() << QByteArray("window.open('someapp://x');") << Settles::NewWindowAsked
        << "someapp" << false;

    // Clicked pop-ups.
    QTest::newRow("upper, clicked new-window link to an app's scheme")
        << 1 << link("someapp://x", "_blank") << QByteArray() << Settles::NewWindowAsked << "someapp" << true;
    QTest::newRow("upper, click handler opens a mailto window")
        << 1 << button("window.open('mailto:x@y.z')") << QByteArray() << Settles::NewWindowAsked << "mailto"
        << true;
    QTest::newRow("lower, click handler opens a mailto window")
        << 2 << button("window.open('mailto:x@y.z')") << QByteArray() << Settles::NewWindowAsked << "mailto"
        << true;
}

// Only the two click-through addresses ever leave the panes; any other scheme is refused inside
// the engine, whoever asks for it, and the pane stays on its page and keeps working.
void TestAdPane::otherSchemesNeverReachTheSystemOpener()
{
    QFETCH(int, pane);
    QFETCH(QByteArray, elements);
    QFETCH(QByteArray, script);
    QFETCH(Settles, settles);
    QFETCH(QString, scheme);
    QFETCH(bool, opensClickThrough);

    HttpTestServer::Reply toApp;
    toApp.status = 302;
    toApp.headers.append(qMakePair(QByteArray("Location"), QByteArray("someapp://redirected")));
    site(pane)->route("/to-app", toApp);
    const QByteArray page = pageWith(elements, script + kReportClicks + kReportFirstPaint);
    m_upperSite->route("/upper.html", htmlReply(pane == 1 ? page : adPage()));
    m_lowerSite->route("/lower.html", htmlReply(pane == 2 ? page : adPage()));
    const QUrl adUrl = site(pane)->url(pane == 1 ? "/upper.html" : "/lower.html");
    const QUrl clickThrough = site(pane)->url(pane == 1 ? "/upper-click" : "/lower-click");

    m_window.create(siteAddresses());
    QWebEngineView *adweb = view(pane);
    bool attemptEnded = false;
    bool pageLoaded = false;
    QStringList windowsAsked; // the scheme of each
    QObject watching;         // ends the watch below before what it writes to goes
    const auto watch = [&] {
        connect(adweb->page(), &QWebEnginePage::loadingChanged, &watching,
                [&](const QWebEngineLoadingInfo &loading) {
                    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                        return;
                    attemptEnded = attemptEnded || loading.url().scheme() == scheme;
                    pageLoaded = pageLoaded || loading.url() == adUrl;
                });
        connect(adweb->page(), &QWebEnginePage::newWindowRequested, &watching,
                [&](const QWebEngineNewWindowRequest &request) {
                    windowsAsked.append(request.requestedUrl().scheme());
                });
    };
    QSignalSpy loadStarts(adweb, &QWebEngineView::loadStarted);
    QVERIFY(showWindowWatchingPanes(watch));
    QCOMPARE(answerIn(adweb->page()), QString("answer:painted"));
    loadStarts.clear();
    if (elements.contains("id='bait'")) {
        QVERIFY(clickElement(adweb, "bait"));
        QVERIFY2(titleBecomes(adweb->page(), "clicked"), "the click never reached the page");
    }

    switch (settles) {
    case Settles::AttemptEnds:
        QVERIFY2(QTest::qWaitFor([&] { return attemptEnded; }, kPatience),
                 "the engine never ended the attempt");
        break;
    case Settles::PageLoads:
        QVERIFY2(QTest::qWaitFor([&] { return pageLoaded; }, kPatience), "the ad page never ended its load");
        break;
    case Settles::NewWindowAsked:
        QVERIFY(QTest::qWaitFor([&] { return !windowsAsked.isEmpty(); }, kPatience));
        QCOMPARE(windowsAsked, QStringList{scheme});
        break;
    case Settles::NothingComes:
        // An allowed link would have started loading, or reached the opener, well within this.
        QVERIFY(
            !QTest::qWaitFor([&] { return !loadStarts.isEmpty() || !m_browser->opened.isEmpty(); }, 1500));
        break;
    }

    const QList<QUrl> expected = opensClickThrough ? QList<QUrl>{clickThrough} : QList<QUrl>{};
    const auto openedText = [this]() -> QByteArray {
        QStringList addresses;
        for (const QUrl &url : std::as_const(m_browser->opened))
            addresses.append(url.toString());
        return "opened: [" + addresses.join(", ").toUtf8() + "]";
    };
    QVERIFY2(m_browser->opened == expected, openedText().constData());
    QCOMPARE(adweb->url(), adUrl);
    QCOMPARE(visibleWindowCount(), 1);

    // The pane still goes to web pages, and nothing tried before reaches the opener late.
    QVERIFY(followSameWindowLink(pane));
    QVERIFY2(m_browser->opened == expected, openedText().constData());
}

void TestAdPane::pageRequestsAreRefusedWithoutADialog_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("answer");

    QTest::newRow("notifications") << answering("Notification.requestPermission()") << "denied";
    QTest::newRow("location") << answering(
        "new Promise((ok, refused) => navigator.geolocation.getCurrentPosition("
        "() => ok('granted'), error => ok('error ' + error.code)))")
                              << "error 1";
    QTest::newRow("camera") << answering("navigator.mediaDevices.getUserMedia({video: true})")
                            << "NotAllowedError";
    QTest::newRow("microphone") << answering("navigator.mediaDevices.getUserMedia({audio: true})")
                                << "NotAllowedError";
    QTest::newRow("alert") << answering("(alert('ad'), 'went on')") << "went on";
    QTest::newRow("confirm") << answering("confirm('ad')") << "false";
    QTest::newRow("prompt") << answering("prompt('ad', 'typed')") << "null";
}

void TestAdPane::pageRequestsAreRefusedWithoutADialog()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, answer);

    m_upperSite->route("/upper.html", htmlReply(adPage(script)));
    m_lowerSite->route("/lower.html", htmlReply(adPage()));
    QVERIFY(m_window.open(siteAddresses()));
    const QString title = answerIn(m_window->adweb1->page());
    QCOMPARE(title, "answer:" + answer);
    QCOMPARE(SignalWaiter::dialogsClosed(), 0);
    QCOMPARE(visibleWindowCount(), 1);
}

void TestAdPane::fileChoosersStayShut()
{
    const QByteArray pickerPage = "<!doctype html><body style='margin: 0'>"
                                  "<button id='pickButton' style='width: 136px; height: 20px'"
                                  " onclick=\""
                                  + answering("showOpenFilePicker()")
                                  + "\">ad</button>"
                                    "<script>"
                                  + kReportFirstPaint + "</script>";
    QVERIFY(openWindow(pickerPage, adPage()));
    QWebEnginePage *upper = m_window->adweb1->page();
    QCOMPARE(answerIn(upper), QString("answer:painted"));
    evaluate(upper, "document.title = ''");
    QVERIFY(clickElement(m_window->adweb1, "pickButton"));

    // AbortError: the chooser was asked and chose nothing. Now and then the engine refuses
    // the picker first (NotAllowedError), when word of the click reaches it too late.
    const QString answer = answerIn(upper);
    QVERIFY2(answer == "answer:AbortError" || answer == "answer:NotAllowedError", qPrintable(answer));
    QCOMPARE(SignalWaiter::dialogsClosed(), 0);
    QCOMPARE(visibleWindowCount(), 1);
}

void TestAdPane::downloadsAreRefused()
{
    HttpTestServer::Reply file = htmlReply("data");
    file.contentType = "application/octet-stream";
    file.headers.append(
        qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=ad.bin")));
    m_upperSite->route("/ad.bin", file);
    QVERIFY(openWindow(adPage(), adPage()));

    QWebEngineProfile *profile = m_window->adweb1->page()->profile();
    QPointer<QWebEngineDownloadRequest> download;
    SignalWaiter requested(profile, &QWebEngineProfile::downloadRequested);
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [&](QWebEngineDownloadRequest *request) { download = request; });
    evaluate(m_window->adweb1->page(), "location.href = '/ad.bin'");
    QVERIFY(requested.wait(1));

    // A download nobody accepted is gone as soon as it was offered.
    QVERIFY(download.isNull());
    QCOMPARE(m_window->adweb1->url(), m_upperSite->url("/upper.html"));
}

void TestAdPane::failedLoadShowsTheEnginesErrorPage()
{
    m_lowerSite->route("/lower.html", htmlReply(adPage()));
    const tarvique::Addresses addresses = siteAddresses();
    m_upperSite.reset(); // the upper site is down: its port refuses connections
    m_window.create(addresses);
    QSignalSpy upperLoaded(m_window->adweb1, &QWebEngineView::loadFinished);
    QSignalSpy lowerLoaded(m_window->adweb2, &QWebEngineView::loadFinished);
    m_window->show();
    QVERIFY(upperLoaded.wait(kPatience));
    QVERIFY(!lowerLoaded.isEmpty() || lowerLoaded.wait(kPatience));

    QCOMPARE(upperLoaded.first().first().toBool(), false);
    QVERIFY(plainText(m_window->adweb1->page()).contains("ERR_CONNECTION_REFUSED"));
    QCOMPARE(lowerLoaded.first().first().toBool(), true);
    QCOMPARE(visibleWindowCount(), 1);
}

namespace {

// Every message that reached Qt's message handler while it was installed.
QStringList messagesSeen;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messagesSeen.append(message);
}

// Runs a script that writes an error to the console, and returns once the page has
// answered the script, which comes after the console message.
void writeConsoleError(QWebEnginePage *page, const QString &text)
{
    evaluate(page, QStringLiteral("console.error('%1'); 1").arg(text));
}

} // namespace

void TestAdPane::consoleMessagesOfAdsStayOffTheOutput()
{
    QVERIFY(openWindow(adPage("console.error('upper-load-error')"), adPage()));
    messagesSeen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // A page of the engine's own kind shows that the messages do get through otherwise.
    QWebEnginePage plainPage(m_window->adweb1->page()->profile());
    QSignalSpy plainLoaded(&plainPage, &QWebEnginePage::loadFinished);
    plainPage.setHtml(QStringLiteral("<p>plain</p>"));
    const bool loaded = plainLoaded.wait(kPatience);
    writeConsoleError(&plainPage, "plain-page-error");
    writeConsoleError(m_window->adweb1->page(), "upper-script-error");
    writeConsoleError(m_window->adweb2->page(), "lower-script-error");
    qInstallMessageHandler(previous);

    QVERIFY(loaded);
    QVERIFY2(messagesSeen.join(u'\n').contains("plain-page-error"), qPrintable(messagesSeen.join(u'\n')));
    QVERIFY2(!messagesSeen.join(u'\n').contains("-script-error"), qPrintable(messagesSeen.join(u'\n')));
    QVERIFY(!messagesSeen.join(u'\n').contains("upper-load-error"));
}

void TestAdPane::silentAdServersDoNotHoldUpTheWindow()
{
    HttpTestServer::Reply silence;
    silence.behaviour = HttpTestServer::Behaviour::NeverAnswer;
    m_upperSite->route("/upper.html", silence);
    m_lowerSite->route("/lower.html", silence);
    QSignalSpy upperAsked(m_upperSite.get(), &HttpTestServer::requested);
    QSignalSpy lowerAsked(m_lowerSite.get(), &HttpTestServer::requested);
    m_window.create(siteAddresses());
    QSignalSpy upperLoaded(m_window->adweb1, &QWebEngineView::loadFinished);
    QSignalSpy lowerLoaded(m_window->adweb2, &QWebEngineView::loadFinished);
    m_window->show();
    QVERIFY(upperAsked.wait(kPatience));
    QVERIFY(!lowerAsked.isEmpty() || lowerAsked.wait(kPatience));

    QCOMPARE(listAfterSchemeOne(), QString("1. a x"));
    QVERIFY(upperLoaded.isEmpty() && lowerLoaded.isEmpty());
}

void TestAdPane::crashedRendererLeavesTheWindowWorking()
{
    QVERIFY(openWindow(adPage(), adPage()));
    m_lowerSite->route("/next.html", htmlReply("<!doctype html><p>next</p>"));
    QWebEngineView *crashing = m_window->adweb1;
    const qint64 renderer = crashing->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    QSignalSpy terminated(crashing, &QWebEngineView::renderProcessTerminated);
    QSignalSpy reloads(crashing, &QWebEngineView::loadStarted);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QVERIFY(terminated.wait(kPatience));

    // Something the engine has to go through its network and a renderer for: a reload
    // started on the crash would have begun by the time it is done.
    QSignalSpy lowerLoaded(m_window->adweb2, &QWebEngineView::loadFinished);
    m_window->adweb2->load(m_lowerSite->url("/next.html"));
    QVERIFY(lowerLoaded.wait(kPatience));
    QVERIFY(reloads.isEmpty());
    QCOMPARE(m_upperSite->requestedPaths(), QStringList{"/upper.html"});

    QCOMPARE(listAfterSchemeOne(), QString("1. a x"));
    QCOMPARE(visibleWindowCount(), 1);
}

void TestAdPane::nothingIsWrittenToDisk()
{
    const QByteArray keepsData =
        answering("(document.cookie = 'seen=1; max-age=86400', localStorage.setItem('seen', '1'),"
                  " new Promise(stored => indexedDB.open('ad').onsuccess = () => stored('stored')))");
    m_upperSite->route("/upper.html", htmlReply(adPage(keepsData)));
    m_lowerSite->route("/lower.html", htmlReply(adPage(keepsData)));
    QVERIFY(m_window.open(siteAddresses()));
    const QString title = answerIn(m_window->adweb1->page());
    QCOMPARE(title, QString("answer:stored"));
    m_window.close();

    // A profile keeps its data in a QtWebEngine folder; the GL shader caches are not the panes'.
    QStringList webData;
    QDirIterator files(home().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        if (const QString file = files.next(); file.contains("QtWebEngine"))
            webData.append(file);
    QCOMPARE(webData, QStringList{});
}

QTEST_MAIN(TestAdPane)
#include "tst_AdPane.moc"
