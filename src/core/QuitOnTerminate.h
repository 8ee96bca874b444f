#pragma once

class QCoreApplication;

namespace tarvique {

// Lets a request to terminate (SIGTERM, as a session sends at logout; SIGINT from Ctrl+C in
// a terminal; SIGHUP when the terminal goes) end the program the way closing its window
// does: the event loop quits and everything shuts down in order.
void quitOnTerminate(QCoreApplication &app);

} // namespace tarvique
