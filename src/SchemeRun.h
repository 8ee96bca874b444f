#pragma once

#include "PhraseGenerator.h"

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
    // Where the phrases go: the keyword list, or a file.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual bool take(const QString &chunk) = 0;
        virtual bool finish() = 0;
        virtual void abandon() = 0;
        virtual QString errorString() const = 0;
    };

    enum class Outcome { Completed, Cancelled, Failed };

    SchemeRun(tarvique::PhraseGenerator generator, std::unique_ptr<Sink> sink, QObject *parent = nullptr);

    void start();
    void cancel();

    qint64 total() const { return m_generator.total(); }
    qint64 produced() const { return m_generator.produced(); }
    Sink &sink() { return *m_sink; }

signals:
    void progressed(qint64 produced, qint64 total);
    void ended(SchemeRun::Outcome outcome);

private:
    void step();
    void end(Outcome outcome);

    tarvique::PhraseGenerator m_generator;
    std::unique_ptr<Sink> m_sink;
    QString m_chunk;
    QTimer m_ticker;
    qint64 m_linesPerStep = 2000;
    bool m_running = false;
};
