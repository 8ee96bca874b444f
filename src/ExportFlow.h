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

namespace tarvique {
class SettingsFile;
}

// The keyword list's way out: 导出, 导出为… and 平台检查…, and a run's phrases written
// straight to a file. Asks where (in the folder of the last export), checks against the
// rules of the platform the file is for, offers UTF-8 where the chosen encoding cannot hold
// the text, writes workbooks and long lists in the background (Esc stops them), and says
// what was written or what failed. Its dialogs open over the window.
class ExportFlow : public QObject
{
    Q_OBJECT

public:
    // The kept profile and the checks are the window's, read at each export.
    ExportFlow(QWidget *window, QFileDialog *saveDialog, RunController &runs, QPlainTextEdit *list,
               const QLineEdit *mainKeyword, const tarvique::ExportProfile &keptProfile,
               const tarvique::CheckOptions &checks, tarvique::SettingsFile &settings);

    // 导出: the list in the profile, after the platform check where one is chosen.
    void exportList(const tarvique::ExportProfile &profile);
    // 导出为…: one export in a profile chosen for it; the kept profile stays.
    void exportAs();
    // 平台检查…: shows what breaks the rules; writes nothing.
    void checkListOnly();
    // The phrases go to a file, or the files of a split, as the export would write them in
    // the kept profile, without passing the list.
    void streamRun(const tarvique::RunPhrases &run);
    // The same for a combination run of the count given (it must check out).
    void streamGroupRun(const tarvique::GroupWriting &groups, const tarvique::GroupCount &count);

signals:
    void statusMessage(const QString &message);
    // The list was written whole to a file (not a streamed run's phrases).
    void listSaved();

private:
    using CheckedList = std::function<void(const CheckFindings &, const std::vector<qint64> &)>;
    // Where a try at writing in a profile stopped: the place its encoding cannot hold, or a
    // null string when nothing stopped it there.
    using EncodingTry = std::function<QString(const tarvique::ExportProfile &)>;
    // A list on its way to a file, and what to say once it is there.
    struct ListWrite {
        QString path;
        QString list;
        qint64 phrases;
        tarvique::ExportProfile profile;
        QString afterwards;
    };

    void withListText(const std::function<void(const QString &)> &then);
    void exportListText(const QString &list, const tarvique::ExportProfile &profile);
    void checkList(const QString &list, const tarvique::ExportProfile &profile, const CheckedList &then);
    void exportChecked(const QString &list, const tarvique::ExportProfile &profile,
                       const CheckFindings &findings, const std::vector<qint64> &violating);
    void exportWhole(const QString &list, const tarvique::ExportProfile &profile,
                     const QString &afterwards = {});
    QString askExportPath(const tarvique::ExportProfile &profile, qint64 phraseCount);
    QString askSavePath(const tarvique::ExportProfile &profile);
    bool refusesFaultyValues(const tarvique::ExportProfile &profile);
    tarvique::PlatformRules rulesFor(const tarvique::ExportProfile &profile) const;
    void writeList(const ListWrite &write);
    void writeListInBackground(const ListWrite &write, bool inFallbackEncoding = false);
    void retryInFallbackEncoding(const ListWrite &write, bool inFallbackEncoding);
    void listWritten(const ListWrite &write, const tarvique::ExportResult &result);
    void showLine(qint64 line);
    bool writeInAnEncodingThatHolds(tarvique::ExportProfile profile, const EncodingTry &write);
    using UnencodableIn =
        std::function<std::optional<tarvique::UnencodablePart>(const tarvique::ExportProfile &)>;
    std::optional<tarvique::ExportProfile> encodingForRun(const UnencodableIn &unencodable);
    std::optional<tarvique::ViolationAction> violationActionFor(const tarvique::RunPhrases &run,
                                                                const tarvique::CheckContext &context);
    bool fitsOnDisk(const QString &path, const tarvique::RunPhrases &run,
                    const tarvique::ExportProfile &profile);
    bool fitsOnDisk(const QString &path, qint64 needed);
    void startFileRun(std::unique_ptr<tarvique::RunWriter> file, const tarvique::ExportProfile &profile,
                      const QString &path, bool skips);
    void tellOutcomeOf(tarvique::SchemeRun *started, const tarvique::RunWriter *sink,
                       const tarvique::ExportProfile &profile, const QString &path, bool skips);
    void showExportFailure(const tarvique::ExportResult &result, const tarvique::ExportProfile &profile);
    void sayFailuresOf(QObject *run);

    QWidget *m_window;
    QFileDialog *m_saveDialog;
    RunController &m_runs;
    QPlainTextEdit *m_list;
    const QLineEdit *m_mainKeyword;
    const tarvique::ExportProfile &m_keptProfile;
    const tarvique::CheckOptions &m_checks;
    tarvique::SettingsFile &m_settings;
};
