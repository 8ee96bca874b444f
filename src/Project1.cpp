/*
 * Starts the program: it refuses to run without a display, prepares the process before
 * QApplication exists and the application after, then shows the main window until the event loop
 * ends.
 */
#include "AppSetup.h"
#include "Unit1.h"
#include "core/QuitOnTerminate.h"

#include <QApplication>

#include <cstdio>

namespace {

bool hasDisplay()
{
    // Any one of the three variables is enough.
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
           || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fputs("tarvique: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "start it from a graphical desktop.\n",
                   stderr);
        return 1;
    }
    // prepareProcess runs before QApplication is built; prepareApplication needs the built app.
    tarvique::prepareProcess();
    QApplication app(argc, argv);
    tarvique::prepareApplication(app);
    tarvique::quitOnTerminate(app);
    TForm1 window;
    window.show();
    return QApplication::exec();
}
