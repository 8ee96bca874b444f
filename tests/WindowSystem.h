#pragma once

#include <QString>

class QWidget;
struct xcb_connection_t;

namespace testsupport {

// Whether the tests run on an X server, where the window system's own view can be read.
bool onX11();

// The title the X server holds for the widget's window (_NET_WM_NAME), as a window
// manager would show it; a null string when there is none.
QString windowSystemTitle(const QWidget *window);
// The same for any window of the server on this connection.
QString windowSystemTitle(xcb_connection_t *connection, quint32 window);

} // namespace testsupport
