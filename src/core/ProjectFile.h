#pragma once

#include "core/Export.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tarvique {

// A campaign project: the three boxes and the settings of one client's campaign, kept in one
// .tvq file. The file is a zip archive holding
//   project.json  {"format": 1, "name": "客户A", "settings": {"export/format": "cn-bulk", ...},
//                  "mixer": {"group": [...], "pattern": [...], ...}}
//   main.txt      the main keyword       (UTF-8, every entry)
//   keywords.txt  the secondary keywords
//   list.txt      the list of phrases
// The settings are named by the keys of the settings file, slash included, with JSON values:
// text, whole numbers for counts and limits, true/false, and arrays for lists.
struct Project {
    QString name;
    QString mainKeyword;
    QString keywords;
    QString list;
    // Each setting the project holds, in the settings file's own form: a QString, or a
    // QStringList for a list. Settings it does not hold are not in the map.
    QVariantMap settings;
    // The 多列组合 window's groups, patterns and filters (core/MixerState.h); empty when the
    // project has none.
    QJsonObject mixer;

    bool operator==(const Project &) const = default;
};

constexpr int kProjectFormat = 1;
// Unpacked, the entries together stay within this; a file declaring more is refused unread.
constexpr qint64 kMaxProjectUnpacked = 1LL << 30;

enum class ProjectFault {
    None,
    Unreadable,  // the system's reason in `system`
    NotAProject, // not a zip archive
    MissingPart, // the entry named in `detail` is not there
    DamagedPart, // the entry named in `detail` does not unpack, or is not UTF-8 / JSON
    NewerFormat, // written by a newer program: its format number in `detail`
    TooLarge,    // unpacks to more than kMaxProjectUnpacked
    WrongType,   // the value named in `detail` (a key of project.json or of its settings)
};

struct ProjectReading {
    ProjectFault fault = ProjectFault::None;
    QString detail;
    QString system;
    std::optional<Project> project; // when fault is None
};

// The settings keys a project holds: those of a campaign, not of the program.
bool isProjectSetting(const QString &key);

ProjectReading readProject(const QString &path);
// What readProject would find wrong with the archive and its project.json, and whether every
// box's entry is there; the boxes' texts are not unpacked, so a long list is checked at once.
ProjectReading checkProject(const QString &path);

// A project open in the window, as the session keeps it for the next start: its file (empty
// before it was first saved), whether the window holds changes the file does not, and its
// name and settings; the boxes are kept by the session apart.
struct OpenProject {
    QString path;
    bool unsaved = false;
    Project project;
};
// {"path": "...", "unsaved": true, "project": {project.json's object}}
QString openProjectText(const OpenProject &open);
std::optional<OpenProject> openProjectFromText(const QString &text);

// Written beside the target and renamed over it once whole: the old file stays as it was on
// any failure.
SaveResult writeProject(const Project &project, const QString &path);

} // namespace tarvique
