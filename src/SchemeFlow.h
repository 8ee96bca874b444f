#pragma once

#include "Prompts.h"
#include "core/PhraseGenerator.h"
#include "core/PlatformRules.h"
#include "core/RunPlan.h"
#include "core/RunWriter.h"
#include "core/Settings.h"

#include <QObject>

#include <optional>

class ExportFlow;
class QPlainTextEdit;
class QWidget;
class RunController;
class QTextDocument;
class TextBox;

namespace tarvique {
class SchemeRun;
}

// The keyword list's own runs: the schemes' phrases of the main and secondary keywords,
// into the list or, when the list cannot or should not take them, into a file; and 列表去重.
class SchemeFlow : public QObject
{
    Q_OBJECT

public:
    // The phrase options, the checks and the kept profile are the window's, read at each run.
    SchemeFlow(QWidget *window, RunController &runs, ExportFlow &exports, TextBox *list,
               const QPlainTextEdit *keywords, const tarvique::PhraseOptions &options,
               const tarvique::CheckOptions &checks, const tarvique::ExportProfile &keptProfile);

    // Lines of the list as the schemes count them (a final empty line is not one).
    static qint64 lineCountOf(const QTextDocument *list);

    void setLargeRunThresholds(const tarvique::LargeRunThresholds &thresholds) { m_thresholds = thresholds; }
    // The phrases of wordsPerPhrase secondary keywords each after the main keyword.
    void generate(const QString &mainKeyword, int wordsPerPhrase);
    // 多列组合: a combination run's phrases into the list, as a scheme run's go (it must
    // check out).
    void generateGroups(const tarvique::GroupWriting &writing);
    // 写入文件…: a combination run's phrases straight to a file in the kept profile.
    void writeGroupsToFile(const tarvique::GroupWriting &writing);
    // 列表去重: removes repeated phrases from the list, renumbering it, as one undo step.
    void dedupList();

signals:
    void statusMessage(const QString &message);
    // The keywords are read in steps: their box holds still until the run ends.
    void keywordsHeld();

private:
    void runOnKeywords(const QString &mainKeyword, tarvique::KeywordPool<char16_t> keywords,
                       int wordsPerPhrase);
    tarvique::RunPlan planFor(const tarvique::PhraseGenerator &phrases, qsizetype keywordCount,
                              int wordsPerPhrase) const;
    QString announceViolations(const std::optional<tarvique::RunPhrases> &run,
                               const tarvique::CheckContext &context);
    tarvique::LargeRunChoice destinationOf(const tarvique::RunPlan &plan,
                                           const tarvique::PhraseGenerator &phrases,
                                           const QString &checkSummary);
    void startListRun(tarvique::PhraseGenerator phrases,
                      const std::optional<tarvique::RunPhrases> &checkedRun, qint64 firstNumber,
                      const tarvique::CheckContext &context);
    std::optional<tarvique::GroupCount> countOrRefuse(const tarvique::GroupRun &run);
    void startGroupListRun(const tarvique::GroupRun &run, qint64 firstNumber);
    void sayOutcomeOf(tarvique::SchemeRun *run);

    QWidget *m_window;
    RunController &m_runs;
    ExportFlow &m_exports;
    TextBox *m_list;
    const QPlainTextEdit *m_keywords;
    const tarvique::PhraseOptions &m_options;
    const tarvique::CheckOptions &m_checks;
    const tarvique::ExportProfile &m_keptProfile;
    tarvique::LargeRunThresholds m_thresholds;
};
