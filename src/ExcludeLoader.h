#pragma once

#include "core/ExcludeReader.h"

#include <QObject>

#include <memory>

// Reads the file of 排除已有关键词 on a thread of its own: a list of a million lines takes
// seconds, and the window goes on answering meanwhile. A read asked for later stands over
// one still under way, whose outcome is let go of.
class ExcludeLoader : public QObject
{
    Q_OBJECT

public:
    explicit ExcludeLoader(QObject *parent);
    // Waits for the reads still under way.
    ~ExcludeLoader() override;

    void read(const QString &path);
    // Lets go of the read under way, if any.
    void forget();
    bool isReading() const { return m_reading; }

signals:
    void listRead(std::shared_ptr<const tarvique::ExcludeList> list);
    void readFailed(const tarvique::ImportResult &failure);

private:
    void finish(const tarvique::ExcludeReading &reading, quint64 readNumber);

    quint64 m_reads = 0; // the number of the latest read
    bool m_reading = false;
};
