#include "core/SchemeRun.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr qint64 kStepBudgetNs = 30'000'000; // per chunk, leaving room for drawing
constexpr qint64 kMinCharactersPerStep = qint64(4) * 1024;
constexpr qint64 kMaxCharactersPerStep = qint64(16) * 1024 * 1024;

} // namespace

namespace tarvique {

SchemeRun::SchemeRun(std::unique_ptr<Sink> sink, QObject *parent)
    : QObject(parent),
      m_sink(std::move(sink))
{
    m_ticker.setSingleShot(true);
    m_ticker.setInterval(0);
    connect(&m_ticker, &QTimer::timeout, this, &SchemeRun::step);
}

void SchemeRun::start()
{
    m_state = State::Running;
    m_ticker.start();
}

void SchemeRun::cancel()
{
    if (m_state == State::Running)
        takeBackThenEnd(Outcome::Cancelled);
}

void SchemeRun::step()
{
    if (m_state == State::Running)
        stepForward();
    else if (m_state == State::TakingBack)
        stepBack();
}

void SchemeRun::stepForward()
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<qint64> taken = m_sink->takeNext(m_charactersPerStep);
    if (!taken) {
        takeBackThenEnd(Outcome::Failed);
        return;
    }
    adaptChunk(*taken, timer.nsecsElapsed());
    emit progressed(produced(), total());
    if (produced() < total())
        m_ticker.start();
    else if (m_sink->finish())
        end(Outcome::Completed);
    else
        takeBackThenEnd(Outcome::Failed);
}

void SchemeRun::stepBack()
{
    QElapsedTimer timer;
    timer.start();
    if (m_sink->takeBack(m_charactersPerStep)) {
        end(m_outcome);
        return;
    }
    adaptChunk(m_charactersPerStep, timer.nsecsElapsed());
    m_ticker.start();
}

void SchemeRun::takeBackThenEnd(Outcome outcome)
{
    m_outcome = outcome;
    m_state = State::TakingBack;
    m_ticker.start();
}

void SchemeRun::end(Outcome outcome)
{
    m_ticker.stop();
    m_state = State::Idle;
    emit ended(outcome);
}

void SchemeRun::adaptChunk(qint64 characters, qint64 nanoseconds)
{
    if (characters <= 0)
        return; // a step that only changed what comes next says nothing of the pace
    // Grows at most twofold at a time: a step's cost is not even in its characters (the text
    // box lays out and draws as well), and one slow chunk must not follow a quick one.
    const qint64 aimed = qint64(double(characters) * kStepBudgetNs / std::max<qint64>(nanoseconds, 1));
    m_charactersPerStep =
        std::clamp(aimed, kMinCharactersPerStep, std::min(kMaxCharactersPerStep, characters * 2));
}

} // namespace tarvique
