#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace tarvique {

// Feeds the phrases of one scheme run to a sink in chunks from the event loop, so the
// program stays responsive however long the run or its lines are. Chunks are sized in
// characters, each to take about 30 ms. A run cancelled or failed is
// taken back from its sink in pieces the same way before it ends.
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
        // Takes in further work, about maxCharacters of it (at least one phrase); returns
        // the characters it took in, which pace the next piece, or nothing when it failed.
        virtual std::optional<qint64> takeNext(qint64 maxCharacters) = 0;
        virtual bool finish() = 0;
        // Removes up to maxCharacters of what the run added; true once all of it is gone.
        virtual bool takeBack(qint64 maxCharacters) = 0;
        virtual QString errorString() const = 0;
    };

    enum class Outcome { Completed, Cancelled, Failed };

    explicit SchemeRun(std::unique_ptr<Sink> sink, QObject *parent = nullptr);

    void start();
    // Takes the run back; ended(Cancelled) follows once it is all gone.
    void cancel();

    qint64 total() const { return m_sink->total(); }
    qint64 produced() const { return m_sink->produced(); }
    Sink &sink() { return *m_sink; }

signals:
    void progressed(qint64 produced, qint64 total);
    void ended(SchemeRun::Outcome outcome);

private:
    enum class State { Idle, Running, TakingBack };

    void step();
    void stepForward();
    void stepBack();
    void takeBackThenEnd(Outcome outcome);
    void end(Outcome outcome);
    // Aims the next chunk at the time budget from how long this one's characters took.
    void adaptChunk(qint64 characters, qint64 nanoseconds);

    std::unique_ptr<Sink> m_sink;
    QTimer m_ticker;
    qint64 m_charactersPerStep = qint64(64) * 1024;
    State m_state = State::Idle;
    Outcome m_outcome = Outcome::Completed;
};

} // namespace tarvique
