#pragma once

#include "core/ExportWriter.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/SchemeRun.h"

#include <functional>

namespace tarvique {

// The phrases of one scheme run: what the window and a command-line front end both give.
struct RunPhrases {
    QString mainKeyword;
    QStringList keywords; // the non-blank keyword lines
    int wordsPerPhrase = 1;
    JoinMode join = JoinMode::Blank;
    QString custom;
};

// Where in a run's input the first character lies that the profile's encoding cannot hold
// when written to path: 主关键词, 自定义分隔符, 副关键词“…”, 推广计划名称 …; a null
// string when everything fits.
QString unencodablePart(const RunPhrases &run, const ExportProfile &profile, const QString &path);

// The phrases a streamed run leaves out: those that break a platform's rules.
struct SkipRules {
    PlatformRules rules;
    CheckContext context;
};

// A sink that writes a run's phrases to a file or files.
class RunExportSink : public SchemeRun::Sink
{
public:
    // Opens the (first) file; false with result() telling why.
    virtual bool open() = 0;
    virtual ExportResult result() const = 0;
    QString errorString() const override { return result().error; }
    // Phrases left out for breaking the rules.
    virtual qint64 skipped() const { return 0; }
};

// Writes a run's phrases through an ExportWriter, in any format, encoding and split. Taken
// back (cancelled or failed) the file under way goes; files of a split already written stay.
class ExportSink : public RunExportSink
{
public:
    // Skipping, it judges each phrase by the verdicts where the run has them, else by its text.
    ExportSink(const RunPhrases &run, const ExportProfile &profile, const QString &path,
               const std::optional<SkipRules> &skip = std::nullopt,
               std::optional<RunVerdicts> verdicts = std::nullopt);

    bool open() override { return m_writer.begin(); }
    ExportResult result() const override { return m_writer.result(); }
    qint64 total() const override { return m_phrases.total(); }
    qint64 produced() const override { return m_phrases.produced(); }
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override { return m_writer.finish(); }
    bool takeBack(qint64 maxCharacters) override;
    qint64 skipped() const override { return m_skipped; }

private:
    PhraseGenerator m_phrases;
    ExportWriter m_writer;
    QString m_chunk;
    std::optional<PhraseChecker> m_skipping;
    std::optional<RunVerdicts> m_verdicts; // the quick way to the same verdicts, where there is one
    qint64 m_skipped = 0;
};

// The sink for a streamed run to path in the profile, not opened yet: plain text one phrase a
// line in a code set that joins piece by piece takes the fast way (FileSink, phrases encoded
// once per keyword), everything else an ExportSink, as is a run that skips phrases. Check
// unencodablePart() first.
std::unique_ptr<RunExportSink> makeRunExportSink(const RunPhrases &run, const ExportProfile &profile,
                                                 const QString &path, const std::optional<SkipRules> &skip = std::nullopt);

// The simple way in for a front end without an event loop (a command-line tool): writes
// every phrase of the run in the profile to path, or to the split files exportPaths() names,
// and returns how it ended. Text the encoding cannot hold is found before anything is
// written (outcome Unencodable, error naming the part). goOn, when given, is called with
// the progress after every piece; returning false stops the export and takes back the file
// under way (outcome Failed, cancelled set).
//
// The same by hand: makeRunExportSink(), open(), takeNext(n) until produced() == total(),
// finish(); takeBack() after a failure or to stop.
ExportResult writeRunExport(const RunPhrases &run, const ExportProfile &profile, const QString &path,
                            const std::function<bool(qint64 produced, qint64 total)> &goOn = {});

} // namespace tarvique
