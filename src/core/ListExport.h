#pragma once

#include "core/ExportWriter.h"
#include "core/SchemeRun.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace tarvique {

// The export of a keyword list written on a thread of its own, as the sink of a run: a
// workbook's rows and its compression take seconds for a million rows, and the window goes
// on drawing meanwhile. Each step waits a moment for the writing and tells how far it got;
// taking it back stops the writing, and the file under way goes (files of a split already
// written stay).
class ListExport : public SchemeRun::Sink
{
public:
    // phrases: the list's, as exportPhraseCount() gives them.
    ListExport(const QString &path, const QString &listText, qint64 phrases, const ExportProfile &profile,
               const QString &mainKeyword);
    ~ListExport() override;

    qint64 total() const override { return m_phrases; }
    // Short of the total until every file is in place.
    qint64 produced() const override;
    // Nothing once the writing failed, or stopped at a character the encoding cannot hold.
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    bool takeBack(qint64 maxCharacters) override;
    QString errorString() const override { return m_result.error.system; }

    // Once the run ended: how the writing went, and whether it wrote the whole list.
    const ExportResult &result() const { return m_result; }
    bool wroteAll() const { return m_wroteAll; }

private:
    void write();
    void startWriting();

    QString m_path;
    QString m_list;
    ExportProfile m_profile;
    QString m_mainKeyword;
    qint64 m_phrases;
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_stop{false};
    qint64 m_told = 0;
    // Set by the writing thread, read once it has finished.
    ExportResult m_result;
    bool m_wroteAll = false;
};

} // namespace tarvique
