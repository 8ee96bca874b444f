#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Whether the tests run on an X server, where the window system's own view can be read.
bool onX11();

// The title the X server holds for the widget's window (_NET_WM_NAME), as a window
// manager would show it; a null string when there is none.
QString windowSystemTitle(const QWidget *window);

} // namespace testsupport
