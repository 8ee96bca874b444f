#include "core/SchemeRun.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr qint64 kStepBudgetNs = 40'000'000; // per chunk, leaving room for drawing
constexpr qint64 kMinCharactersPerStep = 4 * 1024;
constexpr qint64 kMaxCharactersPerStep = 16 * 1024 * 1024;

} // namespace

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
    QElapsedTimer timer;
    timer.start();
    if (m_state == State::Running)
        stepForward();
    else if (m_state == State::TakingBack)
        stepBack();
    adaptChunk(timer.nsecsElapsed());
}

void SchemeRun::stepForward()
{
    if (!m_sink->takeNext(m_charactersPerStep)) {
        takeBackThenEnd(Outcome::Failed);
        return;
    }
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
    if (m_sink->takeBack(m_charactersPerStep))
        end(m_outcome);
    else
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

void SchemeRun::adaptChunk(qint64 nanoseconds)
{
    // Grows at most fourfold at a time, so one slow chunk cannot follow a quick one.
    const qint64 aimed = qint64(double(m_charactersPerStep) * kStepBudgetNs / std::max<qint64>(nanoseconds, 1));
    m_charactersPerStep = std::clamp(aimed, kMinCharactersPerStep,
                                     std::min(kMaxCharactersPerStep, m_charactersPerStep * 4));
}
