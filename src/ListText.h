#pragma once

#include "core/SchemeRun.h"

#include <QPointer>
#include <QString>

class QTextDocument;

// The list's text as its plain text gives it, read a piece at a time as the steps of a run:
// copying a list of a million lines at once holds the window for half a second. The list
// must not change meanwhile (a run holds it).
class ListTextSink : public tarvique::SchemeRun::Sink
{
public:
    explicit ListTextSink(QTextDocument *list);

    qint64 total() const override { return m_length; }
    qint64 produced() const override { return m_text.size(); }
    // Nothing once the list is gone.
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return true; }
    bool takeBack(qint64) override { return true; }
    QString errorString() const override { return {}; }

    // Once the run completed.
    QString takeText() { return std::move(m_text); }

private:
    QPointer<QTextDocument> m_list;
    qint64 m_length;
    QString m_text;
};
