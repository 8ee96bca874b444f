/*
 * Reads a window's title as the X server stores it, through XCB on the connection Qt's X11
 * platform already holds. connection() takes that connection from the application's native X11
 * interface and gives null on any other platform, which is all onX11 tests. The connection-taking
 * windowSystemTitle interns the property and type names with atom() and asks for _NET_WM_NAME
 * typed UTF8_STRING. Every reply is held in an XcbReply, which frees it with std::free.
 */
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, name.size(), name.constData()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool onX11()
{
    return connection() != nullptr;
}

QString windowSystemTitle(const QWidget *window)
{
    xcb_connection_t *x = connection();
    if (!x || !window->windowHandle())
        return {};
    return windowSystemTitle(x, quint32(window->winId()));
}

QString windowSystemTitle(xcb_connection_t *connection, quint32 window)
{
    // The length argument counts 32-bit units, so up to 4096 × 4 bytes of title are fetched.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, false, window, atom(connection, "_NET_WM_NAME"),
                         atom(connection, "UTF8_STRING"), 0, 4096);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr),
                                                   &std::free);
    // A window without the property answers with type None, which gives the null string rather
    // than an empty one.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

} // namespace testsupport
