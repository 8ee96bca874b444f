/*
 * Tests RunController using CountingSink, an in-memory sink that gives one unit per takeNext call
 * and can be told to fail at a chosen step. Each test starts a run with start(), which returns the
 * SchemeRun, waits for ended(), and then checks which of completed(), failed() or cancelled()
 * fired. Handlers connected to completed() with a run as their context object stop firing once
 * that run is deleted. The first test relies on this to show that a finished run lets go. The last
 * test starts a second run from inside the first run's completed() handler.
 */
#include "RunController.h"

#include "SignalWaiter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using tarvique::SchemeRun;
using testsupport::SignalWaiter;

namespace {

// Work of a number of steps that fails at one of them if told to; takes back nothing.
class CountingSink : public SchemeRun::Sink
{
public:
    // The default failAt of -1 never equals m_done, which starts at 0 and only grows, so a sink
    // built without it never fails.
    explicit CountingSink(qint64 steps, qint64 failAt = -1)
        : m_steps(steps),
          m_failAt(failAt)
    {
    }

    qint64 total() const override { return m_steps; }
    qint64 produced() const override { return m_done; }
    // Ignores the requested amount and gives one unit per call. Once m_done reaches m_failAt it
    // returns nullopt without advancing, so CountingSink(5, 2) gives two units and then fails on
    // every later call.
    std::optional<qint64> takeNext(qint64) override
    {
        if (m_done == m_failAt)
            return std::nullopt;
        ++m_done;
        return 1;
    }
    // finish and takeBack both return true, so only takeNext can make a run with this sink fail.
    bool finish() override { return true; }
    bool takeBack(qint64) override { return true; }
    // A fixed message that aFailedRunSaysWhy compares with the argument of failed().
    QString errorString() const override { return QStringLiteral("写入失败"); }

private:
    qint64 m_steps;
    qint64 m_failAt;
    // Units handed out so far; produced() reports it, and takeNext compares it with m_failAt.
    qint64 m_done = 0;
};

} // namespace

class TestRunController : public QObject
{
    Q_OBJECT

private slots:
    void aRunTellsItsOutcomeOnceAndThenLetsGo();
    void aFailedRunSaysWhy();
    void aCancelledRunEndsWithoutCompleting();
    void whatFollowsARunMayStartTheNext();
};

void TestRunController::aRunTellsItsOutcomeOnceAndThenLetsGo()
{
    RunController runs;
    // Expected twice: once when the run starts and once when it ends.
    QSignalSpy running(&runs, &RunController::runningChanged);
    SignalWaiter ended(&runs, &RunController::ended);
    // A QPointer goes null when the run is deleted, so the test can see the run go away.
    QPointer<SchemeRun> run = runs.start(std::make_unique<CountingSink>(3));
    int completedFirst = 0;
    // The run is the context object, so this connection dies with it. The second run's completion
    // must therefore leave completedFirst at 1.
    connect(&runs, &RunController::completed, run, [&completedFirst] { ++completedFirst; });
    QVERIFY(runs.isRunning());
    QVERIFY(ended.wait(1));
    QVERIFY(!runs.isRunning());
    QCOMPARE(completedFirst, 1);
    QCOMPARE(running.count(), 2);
    QTRY_VERIFY(run.isNull()); // the run and its sink go once the event loop deletes them

    runs.start(std::make_unique<CountingSink>(1));
    QVERIFY(ended.wait(2));
    QCOMPARE(completedFirst, 1);
}

void TestRunController::aFailedRunSaysWhy()
{
    RunController runs;
    QSignalSpy completed(&runs, &RunController::completed);
    QSignalSpy failed(&runs, &RunController::failed);
    SignalWaiter ended(&runs, &RunController::ended);
    runs.start(std::make_unique<CountingSink>(5, 2));
    QVERIFY(ended.wait(1));
    QCOMPARE(completed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.constFirst().constFirst().toString(), QStringLiteral("写入失败"));
}

void TestRunController::aCancelledRunEndsWithoutCompleting()
{
    RunController runs;
    QSignalSpy completed(&runs, &RunController::completed);
    QSignalSpy cancelled(&runs, &RunController::cancelled);
    SignalWaiter ended(&runs, &RunController::ended);
    // A million steps keep the run going, so cancel(), called right after start, arrives before
    // the run can finish.
    runs.start(std::make_unique<CountingSink>(1'000'000));
    runs.cancel();
    QVERIFY(ended.wait(1));
    QCOMPARE(completed.count(), 0);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!runs.isRunning());
}

// Reading the keywords, then the run proper: ended() comes once, after the second.
void TestRunController::whatFollowsARunMayStartTheNext()
{
    RunController runs;
    QSignalSpy ended(&runs, &RunController::ended);
    SchemeRun *first = runs.start(std::make_unique<CountingSink>(2));
    int secondCompleted = 0;
    // This handler has the first run as its context, and it starts the second run from within the
    // first run's completed() signal.
    connect(&runs, &RunController::completed, first, [&runs, &secondCompleted] {
        SchemeRun *second = runs.start(std::make_unique<CountingSink>(2));
        // The second run is the context of its own handler, so this lambda counts only that run's
        // completion.
        connect(&runs, &RunController::completed, second, [&secondCompleted] { ++secondCompleted; });
    });
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(secondCompleted, 1);
    QVERIFY(!runs.isRunning());
}

QTEST_MAIN(TestRunController)
#include "tst_RunController.moc"
