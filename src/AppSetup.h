#pragma once

class QApplication;
class QString;

namespace tarvique {

// Process-wide settings that must be in place before the application object exists:
// the web engine's command line, its sandbox when running as root, shared GL contexts.
void prepareProcess();

// Application-wide look: names, fonts for the Chinese interface, the style sheet.
void prepareApplication(QApplication &app);

// Qt's own texts in Simplified Chinese, whatever the locale, from the catalogues in this
// folder: standard buttons, the file dialog, the boxes' context actions. A missing
// catalogue leaves those texts in English, without a word. Returns how many were installed.
int installQtTranslations(const QString &folder);

} // namespace tarvique
