#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

struct xcb_connection_t;

namespace testsupport {

// An X server of a test's own (Xvfb), for a program started as a child process whose window
// the test types into: other tests' windows on a shared server would take the keyboard
// from it.
class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool running() const { return m_connection != nullptr; }
    // The DISPLAY value for its programs: ":5".
    QString display() const { return m_display; }

    // A top-level window on the screen whose title contains the text; 0 when there is none.
    quint32 viewableWindowTitled(const QString &titlePart) const;
    // Gives the window the keyboard, as clicking on it would; the program takes a moment to
    // notice.
    void giveKeyboardTo(quint32 window) const;
    // Types the lowercase letters and digits into the window, as key presses the server
    // hands on; false when a character has no key of its own.
    bool typeInto(quint32 window, const QByteArray &letters) const;

    // The top-level windows put on the screen (mapped) and taken off it (unmapped or
    // destroyed) since watchTopLevels(), in order; menus and tool tips, which no window
    // manager handles, left aside.
    struct TopLevelChanges {
        QList<quint32> mapped;
        QList<quint32> gone;
    };
    void watchTopLevels();
    TopLevelChanges topLevelChanges();

private:
    QString titleOf(quint32 window) const;
    bool isViewable(quint32 window) const;
    quint32 root() const;
    quint8 keycodeOf(char character) const;
    void sendKey(quint32 window, quint8 key, quint8 type) const;

    QProcess m_server;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    TopLevelChanges m_changes;
};

} // namespace testsupport
