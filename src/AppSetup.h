#pragma once

class QApplication;

namespace tarvique {

// Process-wide settings that must be in place before the application object exists:
// the web engine's command line, its sandbox when running as root, shared GL contexts.
void prepareProcess();

// Application-wide look: names, fonts for the Chinese interface, the style sheet.
void prepareApplication(QApplication &app);

} // namespace tarvique
