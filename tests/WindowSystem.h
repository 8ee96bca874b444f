#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Whether the tests run on an X server, where the window system's own view can be read.
bool onX11();

// The title the X server holds for the widget's window (_NET_WM_NAME), as a window
// manager would show it; a null string when there is none.
QString windowSystemTitle(const QWidget *window);

// A top-level window on the screen, of this program or any other, whose title contains
// the text; 0 when there is none.
quint32 viewableWindowTitled(const QString &titlePart);
// Gives the window the keyboard, as clicking on it would; the program takes a moment to
// notice.
void giveKeyboardTo(quint32 window);
// Types the lowercase letters and digits into the window, as key presses the X server
// hands on; false when a character has no key of its own.
bool typeInto(quint32 window, const QByteArray &letters);

} // namespace testsupport
