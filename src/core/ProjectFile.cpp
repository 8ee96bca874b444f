/*
 * Reads and writes projects as a zip archive that holds project.json (format number, name,
 * settings and mixer) and three UTF-8 text parts. readFile opens the file, readArchive checks the
 * unpacked size and reads the description, then reads each text part or only checks that it is
 * present. Settings pass through kindOf in both directions, so keys it does not know are dropped.
 * JSON values are turned into the text or list form the settings file holds, and back again.
 * Saving goes through QSaveFile. The same description, wrapped with a path and an unsaved flag,
 * also serves as the one-line text form of an open project.
 */
#include "core/ProjectFile.h"

#include "core/ExportProfile.h"
#include "core/LineList.h"
#include "core/PlatformRules.h"
#include "core/SettingText.h"
#include "core/ZipArchive.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>

namespace tarvique {

namespace {

const QString kDescription = QStringLiteral("project.json");
const QString kMainPart = QStringLiteral("main.txt");
const QString kKeywordsPart = QStringLiteral("keywords.txt");
const QString kListPart = QStringLiteral("list.txt");

// How a known key's value is typed in JSON: Text a string, Count a whole non-negative number,
// Switch a bool, List an array of strings.
enum class ValueKind { Text, Count, Switch, List };

// JSON numbers are doubles: counts stay within the integers a double holds exactly.
constexpr double kLargestCount = 9007199254740992.0;

// Only keys of exactly three slash-separated parts qualify, e.g. check/baidu/maxWords gives Count,
// check/none/maxWords gives nothing, and export/<bulk platform>/template gives List.
std::optional<ValueKind> kindOfPlatformKey(QStringView key)
{
    const QStringList parts = key.toString().split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<Platform> checked = platformNamed(parts[1]);
    if (parts[0] == u"check" && checked && *checked != Platform::None) {
        if (parts[2] == u"forbidden")
            return ValueKind::Text;
        if (parts[2] == u"maxLength" || parts[2] == u"maxWords" || parts[2] == u"perAdgroup")
            return ValueKind::Count;
    }
    if (parts[0] == u"export" && bulkPlatformNamed(parts[1]) && parts[2] == u"template")
        return ValueKind::List;
    return std::nullopt;
}

std::optional<ValueKind> kindOf(const QString &key)
{
    // Keys outside this table fall through to the per-platform keys; a key neither knows is
    // ignored on reading and left out on writing.
    static const QHash<QString, ValueKind> kinds{
        {u"join/mode"_qs, ValueKind::Text},          {u"join/custom"_qs, ValueKind::Text},
        {u"tidy/beforeRun"_qs, ValueKind::Switch},   {u"check/platform"_qs, ValueKind::Text},
        {u"check/onViolation"_qs, ValueKind::Text},  {u"export/format"_qs, ValueKind::Text},
        {u"export/encoding"_qs, ValueKind::Text},    {u"export/eol"_qs, ValueKind::Text},
        {u"export/split"_qs, ValueKind::Count},      {u"export/match"_qs, ValueKind::List},
        {u"export/campaign"_qs, ValueKind::Text},    {u"export/adgroup"_qs, ValueKind::Text},
        {u"export/perAdgroup"_qs, ValueKind::Count}, {u"export/bid"_qs, ValueKind::Text},
        {u"export/url"_qs, ValueKind::Text},         {u"export/platform"_qs, ValueKind::Text},
        {u"export/csvGuard"_qs, ValueKind::Switch},  {u"join/anyOrder"_qs, ValueKind::Switch},
    };
    if (const auto found = kinds.constFind(key); found != kinds.cend())
        return *found;
    return kindOfPlatformKey(key);
}

// A JSON value as the settings file holds it; nothing when it is not of the key's kind.
std::optional<QVariant> settingFromJson(ValueKind kind, const QJsonValue &value)
{
    switch (kind) {
    case ValueKind::Text:
        return value.isString() ? std::optional<QVariant>(value.toString()) : std::nullopt;
    case ValueKind::Count: {
        // 3.0 becomes the text "3"; 2.5, -1, a string, or anything above 2^53 is refused.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > kLargestCount || std::trunc(number) != number)
            return std::nullopt;
        return QVariant(QString::number(qint64(number)));
    }
    // A bool is kept as the text true or false, as the settings file holds switches.
    case ValueKind::Switch:
        return value.isBool() ? std::optional<QVariant>(value.toBool() ? u"true"_qs : u"false"_qs)
                              : std::nullopt;
    case ValueKind::List: {
        // One non-string item refuses the whole array.
        if (!value.isArray())
            return std::nullopt;
        QStringList items;
        for (const QJsonValue item : value.toArray()) {
            if (!item.isString())
                return std::nullopt;
            items.append(item.toString());
        }
        return QVariant(items);
    }
    }
    return std::nullopt;
}

// A list the settings file holds as text ("phrase, exact") or as a list.
QStringList listOf(const QVariant &value)
{
    // Text is split on commas, skipping empty items, and each item is trimmed: "phrase, exact"
    // gives [phrase, exact], and "a,,b" gives [a, b].
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    QStringList items;
    for (const QString &item : settingText(value).split(u',', Qt::SkipEmptyParts))
        items.append(item.trimmed());
    return items;
}

QJsonValue jsonFromSetting(ValueKind kind, const QVariant &value)
{
    switch (kind) {
    case ValueKind::Text:
        return settingText(value);
    case ValueKind::Count:
        // Text that is not a number converts to 0.
        return double(settingText(value).toLongLong());
    case ValueKind::Switch:
        // Only the exact text true writes true; any other text writes false.
        return settingText(value) == u"true";
    case ValueKind::List:
        return QJsonArray::fromStringList(listOf(value));
    }
    return {};
}

ProjectReading fault(ProjectFault fault, const QString &detail = {})
{
    return {.fault = fault, .detail = detail};
}

// A decoding error gives nothing, which readArchive reports as a damaged part. Line breaks are
// rewritten only when CR or a Unicode line or paragraph separator is present.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Scanned at memory speed first: the boxes' own text holds LF only.
    const bool plain = !text.contains(u'\r') && !text.contains(QChar::LineSeparator)
                       && !text.contains(QChar::ParagraphSeparator);
    return plain ? text : withPlainLineBreaks(text);
}

// The settings object into the project; the key of the first value of a wrong kind otherwise.
std::optional<QString> readSettings(const QJsonObject &settings, Project &project)
{
    // Stops at the first value of the wrong kind and returns its key. Entries inserted before that
    // point stay in the project, but every caller drops the project on a fault.
    for (auto entry = settings.begin(); entry != settings.end(); ++entry) {
        // Keys of later programs, or of no campaign, are left alone.
        const std::optional<ValueKind> kind = kindOf(entry.key());
        if (!kind)
            continue;
        const std::optional<QVariant> value = settingFromJson(*kind, entry.value());
        if (!value)
            return entry.key();
        project.settings.insert(entry.key(), *value);
    }
    return std::nullopt;
}

// project.json's object into the project, or what is wrong with it.
ProjectReading readDescription(const QJsonObject &description, Project &project)
{
    // The format must be a whole number of at least 1. A larger one than this program writes is
    // reported with its digits, e.g. 3 gives "3".
    const QJsonValue format = description.value(u"format");
    const double number = format.toDouble(0);
    if (!format.isDouble() || number < 1 || std::trunc(number) != number)
        return fault(ProjectFault::WrongType, u"format"_qs);
    if (number > kProjectFormat)
        return fault(ProjectFault::NewerFormat, QString::number(number, 'f', 0));
    // A missing name reads as empty text, and a missing settings or mixer object as an empty
    // object.
    const QJsonValue name = description.value(u"name");
    if (!name.isUndefined() && !name.isString())
        return fault(ProjectFault::WrongType, u"name"_qs);
    project.name = name.toString();
    const QJsonValue settings = description.value(u"settings");
    if (!settings.isUndefined() && !settings.isObject())
        return fault(ProjectFault::WrongType, u"settings"_qs);
    if (const std::optional<QString> wrong = readSettings(settings.toObject(), project))
        return fault(ProjectFault::WrongType, *wrong);
    const QJsonValue mixer = description.value(u"mixer");
    if (!mixer.isUndefined() && !mixer.isObject())
        return fault(ProjectFault::WrongType, u"mixer"_qs);
    project.mixer = mixer.toObject();
    return {};
}

// project.json into the project, or what is wrong with it.
ProjectReading readDescription(const QByteArray &bytes, Project &project)
{
    // Text that does not parse, or whose top level is not an object, counts as a damaged
    // project.json.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fault(ProjectFault::DamagedPart, kDescription);
    return readDescription(document.object(), project);
}

enum class Texts { Unpacked, OnlyFound };

// The unpacked size is checked before anything is read. Faults are then reported in a fixed order:
// project.json, then main, keywords and list; the first missing or damaged part ends the read.
ProjectReading readArchive(void *archive, Texts texts)
{
    if (!fitsUnpacked(archive, kMaxProjectUnpacked))
        return fault(ProjectFault::TooLarge);
    Project project;
    // Pairs each part's name in the archive with the text field it fills.
    const std::pair<const QString *, QString *> parts[] = {
        {&kMainPart, &project.mainKeyword}, {&kKeywordsPart, &project.keywords}, {&kListPart, &project.list}};
    const ZipPart description = readZipPart(archive, kDescription);
    if (!description.found)
        return fault(ProjectFault::MissingPart, kDescription);
    if (!description.intact)
        return fault(ProjectFault::DamagedPart, kDescription);
    if (ProjectReading read = readDescription(description.bytes, project); read.fault != ProjectFault::None)
        return read;
    for (const auto &[name, text] : parts) {
        // OnlyFound only checks that each part exists and leaves the texts empty, so checkProject
        // does not decode the large list.
        if (texts == Texts::OnlyFound) {
            if (!hasZipPart(archive, *name))
                return fault(ProjectFault::MissingPart, *name);
            continue;
        }
        const ZipPart part = readZipPart(archive, *name);
        if (!part.found)
            return fault(ProjectFault::MissingPart, *name);
        // A part that is not intact, or not valid UTF-8, is reported as damaged.
        std::optional<QString> decoded = part.intact ? utf8Text(part.bytes) : std::nullopt;
        if (!decoded)
            return fault(ProjectFault::DamagedPart, *name);
        *text = *std::move(decoded);
    }
    return {.project = std::move(project)};
}

// Only settings with a known kind are written. The mixer is written only when it is not empty; on
// reading, a missing mixer gives the same empty object.
QJsonObject descriptionOf(const Project &project)
{
    QJsonObject settings;
    for (auto setting = project.settings.begin(); setting != project.settings.end(); ++setting) {
        if (const std::optional<ValueKind> kind = kindOf(setting.key()))
            settings.insert(setting.key(), jsonFromSetting(*kind, setting.value()));
    }
    QJsonObject description{
        {u"format"_qs, kProjectFormat}, {u"name"_qs, project.name}, {u"settings"_qs, settings}};
    if (!project.mixer.isEmpty())
        description.insert(u"mixer"_qs, project.mixer);
    return description;
}

ProjectReading readFile(const QString &path, Texts texts)
{
    QFile file(path);
    // An open failure keeps the system's message; other faults carry a part name or nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {.fault = ProjectFault::Unreadable, .system = file.errorString()};
    // A device or a pipe holds no archive: minizip needs a file it can seek.
    if (file.isSequential())
        return fault(ProjectFault::NotAProject);
    const ZipArchive archive = openZipArchive(&file);
    if (!archive)
        return fault(ProjectFault::NotAProject);
    return readArchive(archive.get(), texts);
}

// An empty error string is reported as a refusal; otherwise the system's message is kept. Either
// way the target is the device's file name.
SaveResult failed(const QFileDevice &file)
{
    SaveError error = file.errorString().isEmpty() ? SaveError{.reason = SaveError::Refused}
                                                   : SaveError::ofSystem(file.errorString());
    error.target = file.fileName();
    return {SaveResult::Failed, error};
}

} // namespace

// A key is a project setting exactly when it has a value kind.
bool isProjectSetting(const QString &key)
{
    return kindOf(key).has_value();
}

ProjectReading readProject(const QString &path)
{
    return readFile(path, Texts::Unpacked);
}

// Checks the description and that every part is present, without decoding the texts.
ProjectReading checkProject(const QString &path)
{
    return readFile(path, Texts::OnlyFound);
}

// Stores the path, the unsaved flag and the same description a saved project holds, as one compact
// JSON line; openProjectFromText reads it back.
QString openProjectText(const OpenProject &open)
{
    const QJsonObject kept{
        {u"path"_qs, open.path}, {u"unsaved"_qs, open.unsaved}, {u"project"_qs, descriptionOf(open.project)}};
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

std::optional<OpenProject> openProjectFromText(const QString &text)
{
    // Text that does not parse gives an empty object, so the checks below refuse it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject kept = document.object();
    const QJsonValue path = kept.value(u"path");
    const QJsonValue unsaved = kept.value(u"unsaved");
    const QJsonValue description = kept.value(u"project");
    if (!path.isString() || !unsaved.isBool() || !description.isObject())
        return std::nullopt;
    OpenProject open{.path = path.toString(), .unsaved = unsaved.toBool()};
    if (readDescription(description.toObject(), open.project).fault != ProjectFault::None)
        return std::nullopt;
    return open;
}

SaveResult writeProject(const Project &project, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards it, leaving any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file);
    // The list is by far the largest part: the fastest deflation keeps a long one quick.
    constexpr int kFast = 1;
    ZipWriter zip(&file);
    // The first add that fails skips the rest. The archive must also close cleanly before the
    // commit is tried.
    const bool whole = zip.add(kDescription, QJsonDocument(descriptionOf(project)).toJson())
                       && zip.add(kMainPart, project.mainKeyword.toUtf8())
                       && zip.add(kKeywordsPart, project.keywords.toUtf8())
                       && zip.add(kListPart, project.list.toUtf8(), kFast) && zip.close();
    if (!whole) {
        SaveResult failure = failed(file);
        file.cancelWriting();
        return failure;
    }
    return file.commit() ? SaveResult{SaveResult::Saved, {}} : failed(file);
}

} // namespace tarvique
