#include "core/SchemeRun.h"

#include <algorithm>

namespace {

constexpr qint64 kStepBudgetNs = 40'000'000; // per chunk, leaving room for drawing
constexpr qint64 kMinLinesPerStep = 500;
constexpr qint64 kMaxLinesPerStep = 200'000;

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
    m_running = true;
    m_ticker.start();
}

void SchemeRun::cancel()
{
    if (m_running)
        end(Outcome::Cancelled);
}

void SchemeRun::step()
{
    QElapsedTimer timer;
    timer.start();
    const qint64 before = produced();
    if (!m_sink->takeNext(m_linesPerStep)) {
        end(Outcome::Failed);
        return;
    }
    // Aim the next chunk at the time budget, growing at most fourfold at a time.
    const qint64 lines = produced() - before;
    const qint64 spent = std::max<qint64>(timer.nsecsElapsed(), 1);
    m_linesPerStep = std::clamp(lines * kStepBudgetNs / spent, kMinLinesPerStep,
                                std::min(kMaxLinesPerStep, m_linesPerStep * 4));
    emit progressed(produced(), total());
    if (produced() < total()) {
        m_ticker.start();
        return;
    }
    end(m_sink->finish() ? Outcome::Completed : Outcome::Failed);
}

void SchemeRun::end(Outcome outcome)
{
    m_ticker.stop();
    m_running = false;
    if (outcome != Outcome::Completed)
        m_sink->abandon();
    emit ended(outcome);
}
