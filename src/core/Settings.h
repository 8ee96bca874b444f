#pragma once

#include "core/ExportProfile.h"
#include "core/Joining.h"
#include "core/PlatformRules.h"

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>

class QSettings;

namespace tarvique {

// The phrase options a user sets once and keeps: how parts are joined and whether the
// keywords are tidied before every run.
struct PhraseOptions {
    JoinMode join = JoinMode::Blank;
    QString custom = QStringLiteral("-"); // the custom separator, used in JoinMode::Custom
    bool tidyBeforeRun = false;
    bool anyOrder = false; // the schemes take each choice of secondary keywords in every order

    bool operator==(const PhraseOptions &) const = default;
};

// The program's settings file, Tarvique/Tarvique.ini under $XDG_CONFIG_HOME (or
// ~/.config). Its keys and values are a file format: join/mode = blank | none | smart |
// smart-spaced | custom, join/custom, join/anyOrder = true | false, tidy/beforeRun = true | false,
// import/tidy = true | false, session/restore = true | false, and the export profile: export/format,
// export/encoding (missing: the format's own default), export/eol, export/split,
// export/match, export/campaign, export/adgroup, export/perAdgroup, export/bid,
// export/url, export/platform, export/csvGuard = true | false (see ExportProfile),
// export/<platform>/template for baidu, 360, sogou and shenma (the header list of the
// platform's template; missing: the default header), export/lastFolder (where the save
// dialog opens); the
// platform checks: check/platform = none | google | microsoft | baidu | 360 | sogou | shenma,
// check/onViolation = ask | skip | export, and check/<platform>/maxLength, maxWords,
// forbidden, perAdgroup for the platforms whose rules were changed; project/recent, the last
// projects opened or saved. A value
// that is missing, unknown or damaged reads as its default.
class SettingsFile
{
public:
    SettingsFile();
    ~SettingsFile();

    PhraseOptions phraseOptions() const;
    // Writes the options at once; false when the file could not be written.
    bool setPhraseOptions(const PhraseOptions &options);
    // Whether imported keywords are tidied (on unless set off).
    bool tidiesImports() const;
    bool setTidiesImports(bool tidy);
    // Whether the window brings back its boxes at the next start (on unless set off).
    bool restoresSession() const;
    bool setRestoresSession(bool restore);
    ExportProfile exportProfile() const;
    bool setExportProfile(const ExportProfile &profile);
    // The folder the last export went to; empty before the first.
    QString lastExportFolder() const;
    bool setLastExportFolder(const QString &folder);
    CheckOptions checkOptions() const;
    // Writes the rules of a platform only where they differ from its defaults.
    bool setCheckOptions(const CheckOptions &options);
    QString path() const;
    // The 多列组合 window's size (mixer/size); invalid until it was first kept.
    QSize mixerSize() const;
    bool setMixerSize(const QSize &size);
    // 最近的项目, newest first (project/recent).
    QStringList recentProjects() const;
    bool setRecentProjects(const QStringList &paths);

    // While a project is open its settings stand over the file's: each is read from the
    // project when it holds it, and every setting of a campaign is written into the project,
    // not the file. nullptr goes back to the file alone.
    void setProjectLayer(QVariantMap *layer);
    // The campaign's settings the file holds: what a new project starts from.
    QVariantMap campaignSettings() const;
    // 设为默认: the project's settings into the file.
    bool copyProjectToFile();

private:
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    QString text(const QString &key) const;
    QVariantMap checkRuleSettings() const;
    bool written();

    std::unique_ptr<QSettings> m_settings;
    QVariantMap *m_layer = nullptr;
};

} // namespace tarvique
