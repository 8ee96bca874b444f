#pragma once

#include "core/Joining.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvique {

// What the 多列组合 window holds, as the session and a project keep it: the groups as typed,
// the patterns, the join, the filters and where the exclude list comes from.
struct MixerState {
    struct Group {
        QString name;
        QString words; // the box's text, one word a line
        bool optional = false;

        bool operator==(const Group &) const = default;
    };

    QList<Group> groups;
    QList<QStringList> patterns; // each a list of group names
    JoinMode join = JoinMode::Blank;
    QString custom;
    QString onlyWith; // one word a line
    QString without;
    int minCharacters = 0; // 0: no limit
    int maxCharacters = 0;
    int maxBytes = 0;
    bool noRepeat = false;
    QString excludePath; // a file chosen, or else
    QString excludeText; // lines pasted
    QString adgroupBy;   // a group's name, empty for none

    bool operator==(const MixerState &) const = default;
};

// The default name of the group at index (第1组 ...).
QString defaultGroupName(int index);
// Two empty groups, 第1组 and 第2组, joined by a blank.
MixerState defaultMixerState();

// As an object whose keys are the command line's options: "group" (name and words), "optional",
// "pattern", "join", "sep", "only-with", "without", "chars" ("MIN-MAX"), "bytes", "no-repeat",
// "exclude-list", and "exclude-text" for pasted lines, "adgroup-by". Defaults are left out.
QJsonObject mixerJson(const MixerState &state);
// Values of the wrong kind are taken as their defaults; no groups gives the default state.
MixerState mixerFromJson(const QJsonObject &object);

// The same as one line of JSON text, for the session.
QString mixerText(const MixerState &state);
MixerState mixerFromText(const QString &text);

} // namespace tarvique
