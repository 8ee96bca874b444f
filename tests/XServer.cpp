/*
 * Runs a private Xvfb for one test and talks to it over an XCB connection of its own. The
 * constructor starts the server with -displayfd 1 so that it prints its display number, reads that
 * line and connects; any failure leaves m_connection null and running() false. Windows are found
 * as children of the root window, with titles read through windowSystemTitle and map state through
 * the window attributes. typeInto looks each character up in the server's key map and sends
 * synthetic press and release events. watchTopLevels selects substructure notifications on the
 * root and clears m_changes; each topLevelChanges call then drains the pending events into
 * m_changes and returns everything gathered since that reset.
 */
#include "XServer.h"

#include "WindowSystem.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

// The server picks a free display number and writes it to its standard output.
XServer::XServer()
{
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    // The display line must arrive within 10 s. Otherwise the object stays without a connection.
    if (!m_server.waitForStarted() || !m_server.waitForReadyRead(10'000))
        return;
    // An output line of "5" gives ":5".
    m_display = u':' + QString::fromLatin1(m_server.readLine().trimmed());
    xcb_connection_t *connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
}

XServer::~XServer()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    // The connection is closed before the server is terminated, then the destructor waits for the
    // process to exit.
    m_server.terminate();
    m_server.waitForFinished();
}

quint32 XServer::viewableWindowTitled(const QString &titlePart) const
{
    if (!m_connection)
        return 0;
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr), &std::free);
    if (!tree)
        return 0;
    const xcb_window_t *windows = xcb_query_tree_children(tree.get());
    // Children come in the server's stacking order, bottom first. The title is checked before the
    // map state, each with a round trip of its own.
    for (int at = 0; at < xcb_query_tree_children_length(tree.get()); ++at) {
        if (titleOf(windows[at]).contains(titlePart) && isViewable(windows[at]))
            return windows[at];
    }
    return 0;
}

void XServer::giveKeyboardTo(quint32 window) const
{
    // If the window becomes unviewable, focus reverts to PointerRoot. The flush sends the request
    // at once, since nothing else here would.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

bool XServer::typeInto(quint32 window, const QByteArray &letters) const
{
    for (const char letter : letters) {
        const xcb_keycode_t key = keycodeOf(letter);
        // Returns at the first character without a key. Events already queued for earlier
        // characters are not flushed here.
        if (key == 0)
            return false;
        sendKey(window, key, XCB_KEY_PRESS);
        sendKey(window, key, XCB_KEY_RELEASE);
    }
    xcb_flush(m_connection);
    return true;
}

void XServer::watchTopLevels()
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    // Clears what was gathered before, so only events from now on are reported.
    m_changes = {};
}

XServer::TopLevelChanges XServer::topLevelChanges()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The high bit of response_type marks events sent with SendEvent, so masking it off counts
        // those as well.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            // Override-redirect windows are left out only when mapped. Their unmap and destroy
            // events still go into gone.
            if (!mapped->override_redirect)
                m_changes.mapped.append(mapped->window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_changes.gone.append(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            m_changes.gone.append(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        // Each event from xcb_poll_for_event is allocated for the caller, who must free it.
        std::free(event);
    }
    return m_changes;
}

QString XServer::titleOf(quint32 window) const
{
    return windowSystemTitle(m_connection, window);
}

bool XServer::isViewable(quint32 window) const
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window),
                                        nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

quint32 XServer::root() const
{
    // Takes the first screen's root; the server is started with the single screen 0.
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

// The key that types the character without modifiers in the server's key map; 0 when none.
quint8 XServer::keycodeOf(char character) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // The key map is fetched for the whole keycode range in one request: minimum 8 and maximum 255
    // give 248 keycodes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int key = 0; key < count; ++key) {
        // Only the first keysym of each keycode is compared, the one with no modifier. For ASCII
        // letters and digits the Latin-1 keysym equals the character code, so lowercase letters
        // and digits match while uppercase would need Shift.
        if (symbols[key * map->keysyms_per_keycode] == xcb_keysym_t(character))
            return xcb_keycode_t(setup->min_keycode + key);
    }
    return 0;
}

void XServer::sendKey(quint32 window, quint8 key, quint8 type) const
{
    xcb_key_press_event_t event = {};
    // One struct serves both press and release, since the two event layouts match and
    // response_type tells them apart.
    event.response_type = type;
    event.detail = key;
    event.time = XCB_CURRENT_TIME;
    event.root = root();
    event.event = window;
    event.same_screen = 1;
    const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    // The mask matches the event type, so clients that selected key presses or key releases on the
    // window receive it.
    xcb_send_event(m_connection, true, window, mask, reinterpret_cast<const char *>(&event));
}

} // namespace testsupport
