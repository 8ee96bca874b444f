#include "Addresses.h"
#include "HttpTestServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using testsupport::HttpTestServer;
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

private:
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

    // The program keeps its settings and its boxes in folders of the test's own.
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvique.updatecheck.debug=true"));
    program.setProcessEnvironment(environment);
    m_standardError.clear();
    program.start(QStringLiteral(TARVIQUE_PROGRAM), {});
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
