#pragma once

#include "core/SchemeRun.h"

#include <QObject>

#include <memory>

// The one run under way at a time: starts it, cancels it and tells how it went. Whoever
// starts a run connects to its outcome with the run as the context object; those
// connections end with the run, so whatever they hold of its sink never outlives it.
class RunController : public QObject
{
    Q_OBJECT

public:
    explicit RunController(QObject *parent = nullptr);

    bool isRunning() const { return m_run != nullptr; }
    // Starts a run of the sink's work; the run stays until its outcome was told.
    tarvique::SchemeRun *start(std::unique_ptr<tarvique::SchemeRun::Sink> sink);
    // Takes the run under way back, if there is one; cancelled() follows once it is gone.
    void cancel();

signals:
    void runningChanged(bool running);
    void progressed(qint64 produced, qint64 total);
    // The outcome of the run that just ended, after runningChanged(false).
    void completed();
    void failed(const QString &reason);
    void cancelled();
    // After the outcome, unless what followed it started another run.
    void ended();

private:
    void end(tarvique::SchemeRun *run, tarvique::SchemeRun::Outcome outcome);
    void tellOutcome(tarvique::SchemeRun *run, tarvique::SchemeRun::Outcome outcome);

    tarvique::SchemeRun *m_run = nullptr;
};
