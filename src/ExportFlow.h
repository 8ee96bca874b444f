#pragma once

#include "CheckDialog.h"
#include "core/ExportProfile.h"
#include "core/ExportWriter.h"
#include "core/PlatformRules.h"
#include "core/RunWriter.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class RunController;

// The keyword list's way out: 导出, 导出为… and 平台检查…, and a run's phrases written
// straight to a file. Asks where, checks against the platform's rules, offers UTF-8 where
// the chosen encoding cannot hold the text, and says what failed. Its dialogs open over
// the window.
class ExportFlow : public QObject
{
    Q_OBJECT

public:
    // The kept profile and the checks are the window's, read at each export.
    ExportFlow(QWidget *window, QFileDialog *saveDialog, RunController &runs, const QPlainTextEdit *list,
               const QLineEdit *mainKeyword, const tarvique::ExportProfile &keptProfile,
               const tarvique::CheckOptions &checks);

    // 导出: the list in the profile, after the platform check where one is chosen.
    void exportList(const tarvique::ExportProfile &profile);
    // 导出为…: one export in a profile chosen for it; the kept profile stays.
    void exportAs();
    // 平台检查…: shows what breaks the rules; writes nothing.
    void checkListOnly();
    // The phrases go to a file, or the files of a split, as the export would write them in
    // the kept profile, without passing the list.
    void streamRun(const tarvique::RunPhrases &run);

signals:
    void statusMessage(const QString &message);
    // The list was written whole to a file (not a streamed run's phrases).
    void listSaved();

private:
    using CheckedList = std::function<void(const CheckFindings &, const std::vector<qint64> &)>;
    // Where a try at writing in a profile stopped: the place its encoding cannot hold, or a
    // null string when nothing stopped it there.
    using EncodingTry = std::function<QString(const tarvique::ExportProfile &)>;

    void checkList(const QString &list, const tarvique::ExportProfile &profile, const CheckedList &then);
    void exportChecked(const QString &list, const tarvique::ExportProfile &profile,
                       const CheckFindings &findings, const std::vector<qint64> &violating);
    void exportWhole(const QString &list, const tarvique::ExportProfile &profile,
                     const QString &afterwards = {});
    QString askExportPath(const tarvique::ExportProfile &profile, qint64 phraseCount);
    bool refusesFaultyValues(const tarvique::ExportProfile &profile);
    bool writeList(const QString &path, const QString &list, const tarvique::ExportProfile &profile);
    bool writeInAnEncodingThatHolds(tarvique::ExportProfile profile, const EncodingTry &write);
    std::optional<tarvique::ExportProfile> encodingForRun(const tarvique::RunPhrases &run,
                                                          const QString &path);
    std::optional<tarvique::ViolationAction> violationActionFor(const tarvique::RunPhrases &run,
                                                                const tarvique::CheckContext &context);
    bool fitsOnDisk(const QString &path, const tarvique::RunPhrases &run,
                    const tarvique::ExportProfile &profile);
    void startFileRun(const tarvique::RunPhrases &run, const tarvique::ExportProfile &profile,
                      const QString &path, const std::optional<tarvique::SkipRules> &skip);
    void showExportFailure(const tarvique::ExportResult &result, const tarvique::ExportProfile &profile);
    void sayFailuresOf(QObject *run);

    QWidget *m_window;
    QFileDialog *m_saveDialog;
    RunController &m_runs;
    const QPlainTextEdit *m_list;
    const QLineEdit *m_mainKeyword;
    const tarvique::ExportProfile &m_keptProfile;
    const tarvique::CheckOptions &m_checks;
};
