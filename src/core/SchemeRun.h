#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

// Feeds the phrases of one scheme run to a sink in chunks from the event loop, so the
// window stays responsive however long the run is. Each chunk is sized to take about
// a tenth of a second at most.
class SchemeRun : public QObject
{
    Q_OBJECT

public:
    // Where a run's phrases go, the keyword list or a file, with the phrases to come.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual qint64 total() const = 0;
        virtual qint64 produced() const = 0;
        // Takes in up to maxLines further phrases; false when that failed.
        virtual bool takeNext(qint64 maxLines) = 0;
        virtual bool finish() = 0;
        virtual void abandon() = 0;
        virtual QString errorString() const = 0;
    };

    enum class Outcome { Completed, Cancelled, Failed };

    explicit SchemeRun(std::unique_ptr<Sink> sink, QObject *parent = nullptr);

    void start();
    void cancel();

    qint64 total() const { return m_sink->total(); }
    qint64 produced() const { return m_sink->produced(); }
    Sink &sink() { return *m_sink; }

signals:
    void progressed(qint64 produced, qint64 total);
    void ended(SchemeRun::Outcome outcome);

private:
    void step();
    void end(Outcome outcome);

    std::unique_ptr<Sink> m_sink;
    QTimer m_ticker;
    qint64 m_linesPerStep = 2000;
    bool m_running = false;
};
