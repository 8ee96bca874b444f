#pragma once

#include "core/GroupRun.h"
#include "core/MixerState.h"
#include "core/RunWriter.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ExcludeLoader;
class ImportFlow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class RunController;
class SchemeFlow;
class TextBox;

namespace tarvique {
class SettingsFile;
struct ImportResult;
} // namespace tarvique

// 多列组合: up to six word groups combined in chosen orders, joined, filtered, and written into
// the keyword list or a file. A window of its own beside the main one rather than a modal
// dialog: the list fills, and is undone, in the main window while this one stays open to
// change a filter and run again. Its runs are the list's own (SchemeFlow), one at a time; Esc
// here cancels them as Esc in the main window does.
class MixerWindow : public QWidget
{
    Q_OBJECT

public:
    MixerWindow(QWidget *owner, RunController &runs, SchemeFlow &schemes, tarvique::SettingsFile &settings);
    ~MixerWindow() override;

    tarvique::MixerState state() const;
    // Shows a state kept before, which is no change of it (stateChanged is not emitted).
    void setState(const tarvique::MixerState &state);
    void setTidiesImports(bool tidy);
    // The run the controls describe, with the ad group's naming group; nothing while they
    // describe none, the reason shown in the count line.
    std::optional<tarvique::GroupWriting> writing() const;
    // A sentence at the window's foot: what its runs and imports came to.
    void showStatus(const QString &message);
    // Tells a change still held back (stateChanged) now: before the state kept is read.
    void flushState();

signals:
    // Something the session and the project keep changed, told at once: the project is
    // marked unsaved on the first keystroke.
    void edited();
    // The same, told once a short while after the last change (or by flushState), for
    // reading the whole state is too slow to do on every keystroke of a long group.
    void stateChanged();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    struct Column {
        QWidget *frame;
        QLineEdit *name;
        QCheckBox *optional;
        TextBox *words;
        QLabel *count;
        ImportFlow *imports;
        QString shownName; // the name patterns refer to, followed on renaming
    };

    QWidget *makeColumn(int index);
    QWidget *makeGroupsRow();
    QWidget *makePatterns();
    QWidget *makeFilters();
    QWidget *makeOutput();
    void watchChanges();
    void showGroupCount(int shown);
    QStringList groupNames() const;
    void renameGroup(int index);
    QStringList chosenNames() const;
    void addPattern(const QStringList &names);
    void addChosenPattern();
    void addEveryOrder();
    void removePattern();
    void movePattern(int by);
    QList<QStringList> patterns() const;
    void tidyGroup(int index);
    void chooseExcludeFile();
    void clearExclude();
    void readExcludeList();
    void readPastedList();
    void takeExcludeList(std::shared_ptr<const tarvique::ExcludeList> list);
    void refuseExcludeFile(const tarvique::ImportResult &failure);
    void showAdgroupChoices();
    void changed();
    tarvique::GroupRun runOfControls() const;
    QString faultOf(const tarvique::GroupRun &run) const;
    void refreshCount();
    void setRunning(bool running);
    enum class Output { None, List, File };
    void startRun(Output output);

    RunController &m_runs;
    SchemeFlow &m_schemes;
    tarvique::SettingsFile &m_settings;
    std::array<Column, tarvique::kMaxGroups> m_columns;
    int m_shown = 2;
    QPushButton *m_addGroup;
    QPushButton *m_removeGroup;
    QListWidget *m_patterns;
    QLineEdit *m_patternNames;
    QComboBox *m_join;
    QLineEdit *m_custom;
    QPlainTextEdit *m_onlyWith;
    QPlainTextEdit *m_without;
    QSpinBox *m_minCharacters;
    QSpinBox *m_maxCharacters;
    QSpinBox *m_maxBytes;
    QCheckBox *m_noRepeat;
    QString m_excludePath;
    QLabel *m_excludeFile;
    QPlainTextEdit *m_excludeText;
    QLabel *m_excludeLines;
    std::shared_ptr<const tarvique::ExcludeList> m_exclude;
    ExcludeLoader *m_excludeLoader;
    QTimer m_pastedDelay;
    Output m_waitingRun = Output::None; // clicked while the exclude file was read
    QComboBox *m_adgroupBy;
    QLabel *m_count;
    QPushButton *m_toList;
    QPushButton *m_toFile;
    QLabel *m_status;
    QWidget *m_content;
    QShortcut *m_escape;
    QTimer m_stateDelay;
    bool m_settingState = false;
};
