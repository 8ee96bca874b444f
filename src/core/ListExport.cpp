#include "core/ListExport.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace tarvique {

namespace {

// A step waits this long for the writing: the window draws between steps.
constexpr int kStepWaitMs = 15;

} // namespace

ListExport::ListExport(const QString &path, const QString &listText, qint64 phrases,
                       const ExportProfile &profile, const QString &mainKeyword)
    : m_path(path),
      m_list(listText),
      m_profile(profile),
      m_mainKeyword(mainKeyword),
      m_phrases(phrases)
{
}

ListExport::~ListExport()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

qint64 ListExport::produced() const
{
    if (m_thread && m_thread->isFinished() && m_wroteAll)
        return m_phrases;
    return std::max<qint64>(0, std::min(m_written.load(), m_phrases - 1));
}

std::optional<qint64> ListExport::takeNext(qint64)
{
    startWriting();
    m_thread->wait(QDeadlineTimer(kStepWaitMs));
    if (m_thread->isFinished() && !m_wroteAll)
        return std::nullopt;
    const qint64 now = produced();
    const qint64 step = now - m_told;
    m_told = now;
    return step;
}

bool ListExport::finish()
{
    startWriting();
    m_thread->wait();
    return m_wroteAll;
}

bool ListExport::takeBack(qint64)
{
    m_stop = true;
    return !m_thread || m_thread->wait(QDeadlineTimer(kStepWaitMs));
}

void ListExport::startWriting()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { write(); }));
    m_thread->start();
}

void ListExport::write()
{
    bool stopped = false;
    m_result = saveListExport(m_path, m_list, m_profile, m_mainKeyword, [this, &stopped](qint64 written) {
        m_written = written;
        stopped = m_stop;
        return !stopped;
    });
    m_wroteAll = !stopped && m_result.outcome == SaveResult::Saved;
}

} // namespace tarvique
