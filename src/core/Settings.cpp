/*
 * Reads and writes the program's settings in one QSettings INI file in the user scope, with an
 * optional project layer, a QVariantMap held by pointer, standing over it. Reads go through
 * value(), which takes a key from the layer when it holds it and from the file otherwise; text()
 * turns that into a string, and the named-value parsers turn it into enums, counts or booleans,
 * falling back to a default on anything they do not know. Writes go through setValue(), which
 * sends keys isProjectSetting accepts into the layer while one is set and everything else to the
 * file. Each setter ends in written(), which syncs the file and reports whether it could be
 * written.
 */
#include "core/Settings.h"

#include "core/BulkTemplate.h"
#include "core/ProjectFile.h"
#include "core/SettingText.h"

#include <QSettings>

#include <algorithm>

namespace tarvique {

namespace {

// These keys are the file format Settings.h describes: renaming one leaves the values stored under
// the old name unread, so they read as defaults.
const QString kJoinMode = QStringLiteral("join/mode");
const QString kJoinCustom = QStringLiteral("join/custom");
const QString kJoinAnyOrder = QStringLiteral("join/anyOrder");
const QString kTidyBeforeRun = QStringLiteral("tidy/beforeRun");
const QString kImportTidy = QStringLiteral("import/tidy");
const QString kSessionRestore = QStringLiteral("session/restore");

// Booleans are written as the two words boolNamed reads back, so the round trip is exact.
QString nameOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QString kExportFormat = QStringLiteral("export/format");
const QString kExportEncoding = QStringLiteral("export/encoding");
const QString kExportEol = QStringLiteral("export/eol");
const QString kExportSplit = QStringLiteral("export/split");
const QString kExportMatch = QStringLiteral("export/match");
const QString kExportCampaign = QStringLiteral("export/campaign");
const QString kExportAdgroup = QStringLiteral("export/adgroup");
const QString kExportPerAdgroup = QStringLiteral("export/perAdgroup");
const QString kExportBid = QStringLiteral("export/bid");
const QString kExportUrl = QStringLiteral("export/url");
const QString kExportPlatform = QStringLiteral("export/platform");
const QString kExportCsvGuard = QStringLiteral("export/csvGuard");
const QString kExportLastFolder = QStringLiteral("export/lastFolder");
const QString kMixerSize = QStringLiteral("mixer/size");
const QString kCheckPlatform = QStringLiteral("check/platform");
const QString kCheckOnViolation = QStringLiteral("check/onViolation");

// A count of 0 to kMaxSplit written in decimal digits only.
std::optional<qint64> countNamed(const QString &value)
{
    // toLongLong alone accepts a sign, so "-3" would pass with ok set; the digit check rejects it,
    // while an overflowing "99999999999999999999" fails on ok.
    bool ok = false;
    const qint64 count = value.toLongLong(&ok);
    const bool digitsOnly = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (!ok || !digitsOnly || count > kMaxSplit)
        return std::nullopt;
    return count;
}

std::optional<bool> boolNamed(const QString &value)
{
    // Only the exact lowercase words count; "True" or "1" read as unset, so each caller's value_or
    // default applies.
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    return std::nullopt;
}

// Two match types and more are written as a list, phrase, exact, the way a user types them;
// one or none as text (QSettings writes an empty list as @Invalid()).
QVariant matchTypesSetting(const QList<MatchType> &types)
{
    // For two types the names text splits into a two-item list, which QSettings writes unquoted;
    // settingText joins a list back, so reading gives the same text either way.
    const QString names = matchTypesName(types);
    return types.size() > 1 ? QVariant(names.split(u',')) : QVariant(names);
}

} // namespace

// Both the organization and application names are "Tarvique"; path() returns the file this
// resolves to.
SettingsFile::SettingsFile()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Tarvique"), QStringLiteral("Tarvique")))
{
}

SettingsFile::~SettingsFile() = default;

PhraseOptions SettingsFile::phraseOptions() const
{
    PhraseOptions options;
    // The separator is read first because it decides both options.custom and whether a custom join
    // mode is kept; a damaged one leaves the default "-".
    const QString custom = text(kJoinCustom);
    if (isValidCustomSeparator(custom))
        options.custom = custom;
    // Example: join/mode=custom with a damaged join/custom leaves join at Blank and custom at "-";
    // a missing or unknown mode also leaves Blank.
    const std::optional<JoinMode> join = joinModeNamed(text(kJoinMode));
    // A custom mode whose separator is damaged falls back with it.
    if (join && (*join != JoinMode::Custom || isValidCustomSeparator(custom)))
        options.join = *join;
    // These two default to off, whereas tidiesImports and restoresSession default to on.
    options.tidyBeforeRun = boolNamed(text(kTidyBeforeRun)).value_or(false);
    options.anyOrder = boolNamed(text(kJoinAnyOrder)).value_or(false);
    return options;
}

bool SettingsFile::setPhraseOptions(const PhraseOptions &options)
{
    // All four keys are set before one sync; while a layer is set, those isProjectSetting accepts
    // land in the project and the sync still writes the file.
    setValue(kJoinMode, joinModeName(options.join));
    setValue(kJoinCustom, options.custom);
    setValue(kTidyBeforeRun, nameOf(options.tidyBeforeRun));
    setValue(kJoinAnyOrder, nameOf(options.anyOrder));
    return written();
}

bool SettingsFile::tidiesImports() const
{
    return boolNamed(text(kImportTidy)).value_or(true);
}

bool SettingsFile::setTidiesImports(bool tidy)
{
    setValue(kImportTidy, nameOf(tidy));
    return written();
}

bool SettingsFile::restoresSession() const
{
    return boolNamed(text(kSessionRestore)).value_or(true);
}

bool SettingsFile::setRestoresSession(bool restore)
{
    setValue(kSessionRestore, nameOf(restore));
    return written();
}

ExportProfile SettingsFile::exportProfile() const
{
    ExportProfile profile;
    profile.format = exportFormatNamed(text(kExportFormat)).value_or(ExportFormat::Txt);
    // The encoding's default depends on the format, so the format must be read first: a missing
    // export/encoding gives defaultEncodingFor(format).
    profile.encoding = textEncodingNamed(text(kExportEncoding)).value_or(defaultEncodingFor(profile.format));
    profile.eol = lineEndNamed(text(kExportEol)).value_or(LineEnd::CrLf);
    // A damaged or out-of-range count reads as 0, as does a missing one.
    profile.split = countNamed(text(kExportSplit)).value_or(0);
    profile.match = matchTypesNamed(text(kExportMatch)).value_or(QList<MatchType>{});
    profile.campaign = text(kExportCampaign);
    profile.adgroup = text(kExportAdgroup);
    profile.perAdgroup = countNamed(text(kExportPerAdgroup)).value_or(0);
    profile.bid = text(kExportBid);
    profile.url = text(kExportUrl);
    profile.platform = bulkPlatformNamed(text(kExportPlatform)).value_or(BulkPlatform::Baidu);
    for (BulkPlatform platform : kBulkPlatforms) {
        // A header that cannot head a sheet is damage: the default header is written.
        const QStringList header = value(templateSettingKey(platform)).toStringList();
        if (templateFaultOf(header) == TemplateFault::None)
            profile.templates[size_t(platform)] = header;
    }
    profile.csvGuard = boolNamed(text(kExportCsvGuard)).value_or(false);
    return profile;
}

bool SettingsFile::setExportProfile(const ExportProfile &profile)
{
    setValue(kExportFormat, exportFormatName(profile.format));
    setValue(kExportEncoding, textEncodingName(profile.encoding));
    setValue(kExportEol, lineEndName(profile.eol));
    // Counts are written as plain decimal, the only form countNamed reads back.
    setValue(kExportSplit, QString::number(profile.split));
    setValue(kExportMatch, matchTypesSetting(profile.match));
    setValue(kExportCampaign, profile.campaign);
    setValue(kExportAdgroup, profile.adgroup);
    setValue(kExportPerAdgroup, QString::number(profile.perAdgroup));
    setValue(kExportBid, profile.bid);
    setValue(kExportUrl, profile.url);
    setValue(kExportPlatform, bulkPlatformName(profile.platform));
    for (BulkPlatform platform : kBulkPlatforms) {
        // Without a project, an empty header removes the key, so the next read gives the default
        // header; with one, the empty list goes into the layer through setValue.
        const QStringList &header = profile.templates[size_t(platform)];
        // A project holds "no template" too: the file's must not show through.
        if (header.isEmpty() && !m_layer)
            m_settings->remove(templateSettingKey(platform));
        else
            setValue(templateSettingKey(platform), header);
    }
    // This key, like the last export folder and the mixer size, goes straight to the file and
    // never into the project layer.
    m_settings->setValue(kExportCsvGuard, nameOf(profile.csvGuard));
    return written();
}

QString SettingsFile::lastExportFolder() const
{
    return text(kExportLastFolder);
}

bool SettingsFile::setLastExportFolder(const QString &folder)
{
    m_settings->setValue(kExportLastFolder, folder);
    return written();
}

QSize SettingsFile::mixerSize() const
{
    return m_settings->value(kMixerSize).toSize();
}

bool SettingsFile::setMixerSize(const QSize &size)
{
    m_settings->setValue(kMixerSize, size);
    return written();
}

CheckOptions SettingsFile::checkOptions() const
{
    CheckOptions options;
    // Each element of options.rules carries its platform already; it is rebuilt from the merged
    // file and project settings.
    options.platform = platformNamed(text(kCheckPlatform)).value_or(Platform::None);
    options.onViolation = violationActionNamed(text(kCheckOnViolation)).value_or(ViolationAction::Ask);
    const QVariantMap ruleSettings = checkRuleSettings();
    for (PlatformRules &rules : options.rules)
        rules = platformRulesFrom(ruleSettings, rules.platform);
    return options;
}

bool SettingsFile::setCheckOptions(const CheckOptions &options)
{
    setValue(kCheckPlatform, platformName(options.platform));
    setValue(kCheckOnViolation, violationActionName(options.onViolation));
    for (const PlatformRules &rules : options.rules) {
        // A project holds its rules whole: the file's changed ones must not show through.
        if (rules == PlatformRules::defaults(rules.platform) && !m_layer) {
            // Removing the group drops every key under it, so the file holds rules only for
            // platforms that were changed.
            m_settings->remove(QStringLiteral("check/") + platformName(rules.platform));
            continue;
        }
        // Rules that differ from the defaults, or any rules while a project is open, are written
        // key by key through setValue, so they reach the layer when it takes them.
        const QVariantMap values = platformRulesSettings(rules);
        for (auto value = values.begin(); value != values.end(); ++value)
            setValue(value.key(), value.value());
    }
    return written();
}

QVariant SettingsFile::value(const QString &key) const
{
    // The layer wins whenever it contains the key, even when its value is empty; otherwise the
    // file's value is used.
    return m_layer && m_layer->contains(key) ? m_layer->value(key) : m_settings->value(key);
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    // Keys isProjectSetting rejects go to the file even while a project is open.
    if (m_layer && isProjectSetting(key))
        m_layer->insert(key, value);
    else
        m_settings->setValue(key, value);
}

QString SettingsFile::text(const QString &key) const
{
    return settingText(value(key));
}

QVariantMap SettingsFile::checkRuleSettings() const
{
    QVariantMap settings;
    // The file's check/ keys come first and the layer is inserted over them, so a key the project
    // holds replaces the file's; every layer key is added, not only the check/ ones.
    for (const QString &key : m_settings->allKeys()) {
        if (key.startsWith(u"check/"))
            settings.insert(key, value(key));
    }
    if (m_layer)
        settings.insert(*m_layer);
    return settings;
}

void SettingsFile::setProjectLayer(QVariantMap *layer)
{
    // The map is kept by pointer, not copied: it must stay alive until this is called with
    // nullptr.
    m_layer = layer;
}

QVariantMap SettingsFile::campaignSettings() const
{
    QVariantMap settings;
    // Reads the file directly, past any layer, so a new project starts from the file's values and
    // not from another project's.
    for (const QString &key : m_settings->allKeys()) {
        if (isProjectSetting(key))
            settings.insert(key, m_settings->value(key));
    }
    return settings;
}

bool SettingsFile::copyProjectToFile()
{
    // With no project there is nothing to copy, and the file is not synced.
    if (!m_layer)
        return true;
    for (auto setting = m_layer->cbegin(); setting != m_layer->cend(); ++setting)
        m_settings->setValue(setting.key(), setting.value());
    return written();
}

bool SettingsFile::written()
{
    // Sync before reading the status: the status reflects the write just done.
    m_settings->sync();
    // A damaged file reads as defaults (FormatError) and is written anew; only a file that
    // cannot be written fails.
    return m_settings->status() != QSettings::AccessError;
}

QStringList SettingsFile::recentProjects() const
{
    // An empty list is written as @Invalid() and reads back as an empty string here, so it returns
    // an empty list.
    const QVariant recent = m_settings->value(QStringLiteral("project/recent"));
    // A list of one path reads back as text.
    return recent.typeId() == QMetaType::QStringList ? recent.toStringList()
           : recent.toString().isEmpty()             ? QStringList()
                                                     : QStringList{recent.toString()};
}

bool SettingsFile::setRecentProjects(const QStringList &paths)
{
    m_settings->setValue(QStringLiteral("project/recent"), paths);
    return written();
}

QString SettingsFile::path() const
{
    // The INI file's full path as QSettings resolved it.
    return m_settings->fileName();
}

} // namespace tarvique
