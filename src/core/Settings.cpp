#include "core/Settings.h"

#include <QSettings>

namespace tarvique {

namespace {

const QString kJoinMode = QStringLiteral("join/mode");
const QString kJoinCustom = QStringLiteral("join/custom");
const QString kTidyBeforeRun = QStringLiteral("tidy/beforeRun");
const QString kImportTidy = QStringLiteral("import/tidy");

QString nameOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<bool> boolNamed(const QString &value)
{
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    return std::nullopt;
}

} // namespace

SettingsFile::SettingsFile()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Tarvique"), QStringLiteral("Tarvique")))
{
}

SettingsFile::~SettingsFile() = default;

PhraseOptions SettingsFile::phraseOptions() const
{
    PhraseOptions options;
    const QString custom = m_settings->value(kJoinCustom).toString();
    if (isValidCustomSeparator(custom))
        options.custom = custom;
    const std::optional<JoinMode> join = joinModeNamed(m_settings->value(kJoinMode).toString());
    // A custom mode whose separator is damaged falls back with it.
    if (join && (*join != JoinMode::Custom || isValidCustomSeparator(custom)))
        options.join = *join;
    options.tidyBeforeRun = boolNamed(m_settings->value(kTidyBeforeRun).toString()).value_or(false);
    return options;
}

bool SettingsFile::setPhraseOptions(const PhraseOptions &options)
{
    m_settings->setValue(kJoinMode, joinModeName(options.join));
    m_settings->setValue(kJoinCustom, options.custom);
    m_settings->setValue(kTidyBeforeRun, nameOf(options.tidyBeforeRun));
    return written();
}

bool SettingsFile::tidiesImports() const
{
    return boolNamed(m_settings->value(kImportTidy).toString()).value_or(true);
}

bool SettingsFile::setTidiesImports(bool tidy)
{
    m_settings->setValue(kImportTidy, nameOf(tidy));
    return written();
}

bool SettingsFile::written()
{
    m_settings->sync();
    // A damaged file reads as defaults (FormatError) and is written anew; only a file that
    // cannot be written fails.
    return m_settings->status() != QSettings::AccessError;
}

QString SettingsFile::path() const
{
    return m_settings->fileName();
}

} // namespace tarvique
