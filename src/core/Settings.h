#pragma once

#include "core/Joining.h"

#include <QString>

#include <memory>

class QSettings;

namespace tarvique {

// The phrase options a user sets once and keeps: how parts are joined and whether the
// keywords are tidied before every run.
struct PhraseOptions {
    JoinMode join = JoinMode::Blank;
    QString custom = QStringLiteral("-"); // the custom separator, used in JoinMode::Custom
    bool tidyBeforeRun = false;

    bool operator==(const PhraseOptions &) const = default;
};

// The program's settings file, Tarvique/Tarvique.ini under $XDG_CONFIG_HOME (or
// ~/.config). Its keys and values are a file format: join/mode = blank | none | smart |
// smart-spaced | custom, join/custom, tidy/beforeRun = true | false, import/tidy = true |
// false. A value that is missing, unknown or damaged reads as its default.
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
    QString path() const;

private:
    bool written();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tarvique
