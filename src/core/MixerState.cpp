#include "core/MixerState.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvique {

namespace {

QJsonArray linesArray(const QString &text)
{
    return QJsonArray::fromStringList(text.split(u'\n'));
}

QString linesText(const QJsonValue &value)
{
    QStringList lines;
    for (const auto &line : value.toArray())
        lines.append(line.toString());
    return lines.join(u'\n');
}

// "2-10", "-10", "2-": a limit of 0 is none.
QString rangeText(int min, int max)
{
    const auto limit = [](int value) { return value > 0 ? QString::number(value) : QString(); };
    return limit(min) + u'-' + limit(max);
}

std::pair<int, int> rangeFrom(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return {0, 0};
    return {std::max(0, text.left(dash).toInt()), std::max(0, text.mid(dash + 1).toInt())};
}

QJsonArray groupsArray(const MixerState &state, QJsonArray *optional)
{
    QJsonArray groups;
    for (const MixerState::Group &group : state.groups) {
        groups.append(QJsonObject{{u"name"_qs, group.name}, {u"words"_qs, linesArray(group.words)}});
        if (group.optional)
            optional->append(group.name);
    }
    return groups;
}

} // namespace

QString defaultGroupName(int index)
{
    return QStringLiteral("第%1组").arg(index + 1);
}

MixerState defaultMixerState()
{
    return {.groups = {{defaultGroupName(0), {}, false}, {defaultGroupName(1), {}, false}}};
}

QJsonObject mixerJson(const MixerState &state)
{
    QJsonArray optional;
    QJsonObject object{{u"group"_qs, groupsArray(state, &optional)}};
    const auto insertIf = [&](bool given, const QString &key, const QJsonValue &value) {
        if (given)
            object.insert(key, value);
    };
    insertIf(!optional.isEmpty(), u"optional"_qs, optional);
    QJsonArray patterns;
    for (const QStringList &pattern : state.patterns)
        patterns.append(QJsonArray::fromStringList(pattern));
    insertIf(!patterns.isEmpty(), u"pattern"_qs, patterns);
    object.insert(u"join"_qs, joinModeName(state.join));
    insertIf(!state.custom.isEmpty(), u"sep"_qs, state.custom);
    insertIf(!state.onlyWith.isEmpty(), u"only-with"_qs, linesArray(state.onlyWith));
    insertIf(!state.without.isEmpty(), u"without"_qs, linesArray(state.without));
    insertIf(state.minCharacters > 0 || state.maxCharacters > 0, u"chars"_qs,
             rangeText(state.minCharacters, state.maxCharacters));
    insertIf(state.maxBytes > 0, u"bytes"_qs, state.maxBytes);
    insertIf(state.noRepeat, u"no-repeat"_qs, true);
    insertIf(!state.excludePath.isEmpty(), u"exclude-list"_qs, state.excludePath);
    insertIf(!state.excludeText.isEmpty(), u"exclude-text"_qs, linesArray(state.excludeText));
    insertIf(!state.adgroupBy.isEmpty(), u"adgroup-by"_qs, state.adgroupBy);
    return object;
}

MixerState mixerFromJson(const QJsonObject &object)
{
    MixerState state;
    const QJsonArray optional = object.value(u"optional").toArray();
    for (const auto &value : object.value(u"group").toArray()) {
        const QString name = value.toObject().value(u"name").toString();
        state.groups.append({name, linesText(value.toObject().value(u"words")), optional.contains(name)});
    }
    if (state.groups.isEmpty())
        return defaultMixerState();
    for (const auto &pattern : object.value(u"pattern").toArray()) {
        QStringList names;
        for (const auto &name : pattern.toArray())
            names.append(name.toString());
        state.patterns.append(names);
    }
    state.join = joinModeNamed(object.value(u"join").toString()).value_or(JoinMode::Blank);
    state.custom = object.value(u"sep").toString();
    state.onlyWith = linesText(object.value(u"only-with"));
    state.without = linesText(object.value(u"without"));
    std::tie(state.minCharacters, state.maxCharacters) = rangeFrom(object.value(u"chars").toString());
    state.maxBytes = std::max(0, object.value(u"bytes").toInt());
    state.noRepeat = object.value(u"no-repeat").toBool();
    state.excludePath = object.value(u"exclude-list").toString();
    state.excludeText = linesText(object.value(u"exclude-text"));
    state.adgroupBy = object.value(u"adgroup-by").toString();
    return state;
}

QString mixerText(const MixerState &state)
{
    return QString::fromUtf8(QJsonDocument(mixerJson(state)).toJson(QJsonDocument::Compact));
}

MixerState mixerFromText(const QString &text)
{
    return mixerFromJson(QJsonDocument::fromJson(text.toUtf8()).object());
}

} // namespace tarvique
