#pragma once

#include "core/ExportWriter.h"
#include "core/GroupRun.h"
#include "core/PlatformCheck.h"
#include "core/PlatformRules.h"
#include "core/RunPhrases.h"
#include "core/SchemeRun.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace tarvique {

// Where in a run's input a character lies that the profile's encoding cannot hold.
struct UnencodablePart {
    enum Where { MainKeyword, CustomSeparator, Campaign, Adgroup, Bid, Url, Keyword };
    Where where;
    QString keyword; // the keyword that holds it, for Keyword
};

// The first part of a run's input the profile's encoding cannot hold when written to path;
// nothing when everything fits.
std::optional<UnencodablePart> unencodablePart(const RunPhrases &run, const ExportProfile &profile,
                                               const QString &path);

// The same for a combination run: its groups' words, joins and names.
std::optional<UnencodablePart> unencodablePart(const GroupRun &run, const ExportProfile &profile,
                                               const QString &path);

// A combination run to write, and the group whose word names each phrase's ad group in a
// table (-1: the ad groups are named as a scheme run's are).
struct GroupWriting {
    GroupRun run;
    int adgroupBy = -1;
};

// The rules phrases are judged by as they are written.
struct SkipRules {
    PlatformRules rules;
    CheckContext context;
};

// What a writer does with the phrases that break the rules.
struct RuleChecks {
    SkipRules rules;
    bool leaveOut = true; // false writes them all the same
    // Told of every one: its place among all phrases generated (from 1), the phrase, why.
    std::function<void(qint64 place, QStringView phrase, const Problems &problems)> report;
};

struct RunWriterOptions {
    std::optional<RuleChecks> checks;
    // "N. phrase", numbered across runs; plain text without checks only.
    bool numbered = false;
};

// Writes the phrases of one or more runs, one after another, in an export profile: text,
// CSV/TSV, bulk sheets, workbooks, split into files, leaving out rule-breaking phrases.
// The target is a device (standard output too: one stream, never split nor a workbook) or
// a path (written through temporary files, each renamed into place once whole).
//
// Step by step, as SchemeRun drives it or a loop does: open(), takeNext(n) until
// produced() == total(), finish(); takeBack() after a failure or to stop. Plain text in a
// code set that encodes piece by piece takes the fast way: keywords encoded once each.
// Check unencodablePart() first.
class RunWriter : public SchemeRun::Sink
{
public:
    class Engine;

    RunWriter(QIODevice &device, const ExportProfile &profile, const QList<RunPhrases> &runs,
              RunWriterOptions options = {});
    RunWriter(const QString &path, const ExportProfile &profile, const QList<RunPhrases> &runs,
              RunWriterOptions options = {});
    // A combination run (it must check out: checkGroupRun), written the same ways. produced()
    // and total() count its choices; those left out by its filters or as duplicates are never
    // written.
    RunWriter(QIODevice &device, const ExportProfile &profile, const GroupWriting &groups,
              RunWriterOptions options = {});
    RunWriter(const QString &path, const ExportProfile &profile, const GroupWriting &groups,
              RunWriterOptions options = {});
    ~RunWriter() override;

    // Opens the (first) file, so a target that cannot be written is known before any work.
    bool open();
    qint64 total() const override { return m_total; }
    qint64 produced() const override;
    std::optional<qint64> takeNext(qint64 maxCharacters) override;
    bool finish() override;
    // The file under way goes; files of a split already written stay.
    bool takeBack(qint64 maxCharacters) override;
    // The system's own reason, where it gave one; result() says what failed.
    QString errorString() const override { return result().error.system; }
    ExportResult result() const;
    // Phrases left out for breaking the rules.
    qint64 skipped() const;

private:
    RunWriter(const QList<RunPhrases> &runs, RunWriterOptions options);
    RunWriter(const GroupWriting &groups, RunWriterOptions options);
    template <typename Target>
    void makeGroupEngine(const ExportProfile &profile, const GroupWriting &groups, Target &target);
    bool writesPlainLines(const ExportProfile &profile) const;
    bool moveToRunWithPhrases();
    void startRun(qsizetype index);

    QList<RunPhrases> m_runs;
    RunWriterOptions m_options;
    QList<std::optional<RunVerdicts>> m_verdicts; // the quick way to the checks' verdicts, per run
    std::unique_ptr<Engine> m_engine;
    qsizetype m_run = -1;
    qint64 m_producedBefore = 0; // by the runs before the one in hand
    qint64 m_total = 0;
    std::unique_ptr<GroupPhrases> m_groups; // a combination run's, until its engine takes them
};

// The writer of one run to path, leaving out the phrases that break the rules given: a
// streamed run of the window.
std::unique_ptr<RunWriter> makeRunWriter(const RunPhrases &run, const ExportProfile &profile,
                                         const QString &path,
                                         const std::optional<SkipRules> &skip = std::nullopt);

} // namespace tarvique
