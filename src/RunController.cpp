#include "RunController.h"

using tarvique::SchemeRun;

RunController::RunController(QObject *parent)
    : QObject(parent)
{
}

SchemeRun *RunController::start(std::unique_ptr<SchemeRun::Sink> sink)
{
    auto *run = new SchemeRun(std::move(sink), this);
    m_run = run;
    connect(run, &SchemeRun::progressed, this, &RunController::progressed);
    connect(run, &SchemeRun::ended, this, [this, run](SchemeRun::Outcome outcome) { end(run, outcome); });
    emit runningChanged(true);
    emit progressed(0, run->total());
    run->start();
    return run;
}

void RunController::cancel()
{
    if (m_run)
        m_run->cancel();
}

// What follows a run (the run proper after its keywords were read, a report) may start the
// next one; the sink stays until the event loop deletes the run.
void RunController::end(SchemeRun *run, SchemeRun::Outcome outcome)
{
    m_run = nullptr;
    run->deleteLater();
    emit runningChanged(false);
    tellOutcome(run, outcome);
    disconnect(this, nullptr, run, nullptr);
    if (!m_run)
        emit ended();
}

void RunController::tellOutcome(SchemeRun *run, SchemeRun::Outcome outcome)
{
    switch (outcome) {
    case SchemeRun::Outcome::Completed:
        emit completed();
        break;
    case SchemeRun::Outcome::Failed:
        emit failed(run->sink().errorString());
        break;
    case SchemeRun::Outcome::Cancelled:
        emit cancelled();
        break;
    }
}
