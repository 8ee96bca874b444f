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

namespace {

QString titleOf(xcb_connection_t *x, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, false, window, atom(x, "_NET_WM_NAME"), atom(x, "UTF8_STRING"), 0, 4096);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

bool isViewable(xcb_connection_t *x, xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t rootOf(xcb_connection_t *x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// The key that types the character without modifiers in the server's key map; 0 when none.
xcb_keycode_t keycodeOf(xcb_connection_t *x, char character)
{
    const xcb_setup_t *setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(x, xcb_get_keyboard_mapping(x, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int key = 0; key < count; ++key) {
        if (symbols[key * map->keysyms_per_keycode] == xcb_keysym_t(character))
            return xcb_keycode_t(setup->min_keycode + key);
    }
    return 0;
}

void sendKey(xcb_connection_t *x, xcb_window_t window, xcb_keycode_t key, uint8_t type)
{
    xcb_key_press_event_t event = {};
    event.response_type = type;
    event.detail = key;
    event.time = XCB_CURRENT_TIME;
    event.root = rootOf(x);
    event.event = window;
    event.same_screen = 1;
    const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(x, true, window, mask, reinterpret_cast<const char *>(&event));
}

} // namespace

QString windowSystemTitle(const QWidget *window)
{
    xcb_connection_t *x = connection();
    if (!x || !window->windowHandle())
        return {};
    return titleOf(x, xcb_window_t(window->winId()));
}

quint32 viewableWindowTitled(const QString &titlePart)
{
    xcb_connection_t *x = connection();
    if (!x)
        return 0;
    const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, rootOf(x)), nullptr),
                                                &std::free);
    if (!tree)
        return 0;
    const xcb_window_t *windows = xcb_query_tree_children(tree.get());
    for (int at = 0; at < xcb_query_tree_children_length(tree.get()); ++at) {
        if (titleOf(x, windows[at]).contains(titlePart) && isViewable(x, windows[at]))
            return windows[at];
    }
    return 0;
}

void giveKeyboardTo(quint32 window)
{
    if (xcb_connection_t *x = connection()) {
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(x);
    }
}

bool typeInto(quint32 window, const QByteArray &letters)
{
    xcb_connection_t *x = connection();
    if (!x)
        return false;
    for (const char letter : letters) {
        const xcb_keycode_t key = keycodeOf(x, letter);
        if (key == 0)
            return false;
        sendKey(x, window, key, XCB_KEY_PRESS);
        sendKey(x, window, key, XCB_KEY_RELEASE);
    }
    xcb_flush(x);
    return true;
}

} // namespace testsupport
