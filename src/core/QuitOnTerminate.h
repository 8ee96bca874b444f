#pragma once

class QCoreApplication;

namespace tarvique {

// Lets a request to terminate (SIGTERM, as a session sends at logout; SIGINT from Ctrl+C in
// a terminal; SIGHUP when the terminal goes) end the program the way closing its window
// does: the event loop quits and everything shuts down in order.
void quitOnTerminate(QCoreApplication &app);

// For work that runs without an event loop: the same requests only raise a flag, which
// the work looks at between its steps.
void flagTerminateRequests();
bool terminateRequested();

} // namespace tarvique
