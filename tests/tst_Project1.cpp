#include "Addresses.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "XServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using testsupport::HttpTestServer;
using testsupport::XServer;
using Behaviour = HttpTestServer::Behaviour;

Q_DECLARE_METATYPE(HttpTestServer::Reply)

namespace {

// Printed by the update check, when its logging is on, just before it asks the user.
constexpr char kAsking[] = "a newer version is out";

HttpTestServer::Reply newerVersion(Behaviour behaviour)
{
    return {200, "10004", "text/html", {}, behaviour};
}

} // namespace

// Runs the built program against a local update site and ends it the way a session does.
class TestProject1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void terminatingEndsAtOnceAndCleanly_data();
    void terminatingEndsAtOnceAndCleanly();
    void windowIsMappedOnce();

private:
    void startIn(QProcess &program, const QTemporaryDir &home, const QString &display = {});
    bool waitForStandardError(QProcess &program, const QByteArray &text);

    QUrl m_page; // the update page as the built program asks for it
    QByteArray m_standardError;
};

void TestProject1::initTestCase()
{
    m_page = QUrl(tarvique::Addresses::fromBuild().updateBase + QStringLiteral("vantorel.php"));
    if (m_page.host() != QStringLiteral("127.0.0.1") || m_page.port() <= 0)
        QSKIP("the program is not built with a local update address (scripts/test-addresses.sh)");
}

void TestProject1::terminatingEndsAtOnceAndCleanly_data()
{
    QTest::addColumn<HttpTestServer::Reply>("reply");
    QTest::addColumn<bool>("questionOpen");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, request pending") << newerVersion(Behaviour::NeverAnswer) << false << SIGTERM;
    QTest::newRow("SIGTERM, question open") << newerVersion(Behaviour::Answer) << true << SIGTERM;
    QTest::newRow("SIGINT, question open") << newerVersion(Behaviour::Answer) << true << SIGINT;
    QTest::newRow("SIGHUP, request pending") << newerVersion(Behaviour::NeverAnswer) << false << SIGHUP;
}

void TestProject1::terminatingEndsAtOnceAndCleanly()
{
    QFETCH(HttpTestServer::Reply, reply);
    QFETCH(bool, questionOpen);
    QFETCH(int, signalNumber);

    HttpTestServer site(quint16(m_page.port()));
    QVERIFY2(site.isListening(), qPrintable(m_page.authority() + QStringLiteral(" is taken")));
    site.route(m_page.path(), reply);
    QSignalSpy requested(&site, &HttpTestServer::requested);

    QTemporaryDir home;
    QProcess program;
    startIn(program, home);
    QVERIFY(program.waitForStarted());

    QVERIFY(requested.wait(60'000));
    if (questionOpen)
        QVERIFY2(waitForStandardError(program, kAsking), m_standardError.constData());

    QSignalSpy finished(&program, &QProcess::finished);
    QElapsedTimer sinceTerminate;
    sinceTerminate.start();
    ::kill(pid_t(program.processId()), signalNumber);
    QVERIFY(finished.wait(10'000));
    const qint64 exitTime = sinceTerminate.elapsed();
    m_standardError += program.readAllStandardError();

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Not waiting for the pending request, which only its 30 s time-out would end; the bound
    // leaves room for a busy machine (the web engine may just be starting).
    QVERIFY2(exitTime < 5000, qPrintable(QStringLiteral("ended after %1 ms").arg(exitTime)));
    QVERIFY2(!m_standardError.contains("QThread"), m_standardError.constData());
    QVERIFY2(!m_standardError.contains("qt.webenginecontext"), m_standardError.constData());
    QCOMPARE(site.requestedPaths(), QStringList{m_page.path()});
}

// The web panes need a GL surface, which the window has from the start: adding them after
// the first paint does not make the window anew on the screen (a window manager would place
// the new one elsewhere, and whatever held the first, a screen reader or a test, would lose
// it).
void TestProject1::windowIsMappedOnce()
{
    XServer screen;
    QVERIFY(screen.running());
    screen.watchTopLevels();
    QTemporaryDir home;
    QProcess program;
    startIn(program, home, screen.display());
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&program] {
        program.terminate();
        program.waitForFinished(10'000);
    });
    quint32 window = 0;
    QElapsedTimer waiting;
    waiting.start();
    while ((window = screen.viewableWindowTitled(QStringLiteral("专版"))) == 0 && waiting.elapsed() < 60'000)
        QTest::qWait(20);
    QVERIFY(window != 0);
    while (!testsupport::webEngineStarted(program.processId()) && waiting.elapsed() < 60'000)
        QTest::qWait(100);
    QVERIFY(testsupport::webEngineStarted(program.processId()));
    QTest::qWait(5'000); // the panes load and show

    const XServer::TopLevelChanges changes = screen.topLevelChanges();
    QCOMPARE(changes.mapped, QList<quint32>{window});
    QVERIFY(!changes.gone.contains(window));
    QCOMPARE(screen.viewableWindowTitled(QStringLiteral("专版")), window);
}

// The program keeps its settings and its boxes in folders of the test's own; without a
// display of the test's own it draws off screen.
void TestProject1::startIn(QProcess &program, const QTemporaryDir &home, const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvique.updatecheck.debug=true"));
    program.setProcessEnvironment(environment);
    m_standardError.clear();
    program.start(QStringLiteral(TARVIQUE_PROGRAM), {});
}

bool TestProject1::waitForStandardError(QProcess &program, const QByteArray &text)
{
    QSignalSpy more(&program, &QProcess::readyReadStandardError);
    for (;;) {
        m_standardError += program.readAllStandardError();
        if (m_standardError.contains(text))
            return true;
        if (!more.wait(30'000))
            return false;
    }
}

QTEST_GUILESS_MAIN(TestProject1)
#include "tst_Project1.moc"
