// The window system services on X11, spoken in xcb directly; where the
// program runs natively on Wayland, Qt's portable calls.

#include "WindowSystem.h"

#include <QGuiApplication>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace perchlet {

namespace {

// Null unless Qt runs on its xcb platform and offers the X11 native interface; each function below
// takes null as "not on X11" and returns its fallback.
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
// xcb hands out replies that the caller must release with free(); this pointer releases them on
// every return path.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// The number of the screen the program was started on, from DISPLAY.
int defaultScreenNumber()
{
    // With a null name xcb_parse_display reads DISPLAY; ":0.1" yields screen 1, and a DISPLAY it
    // cannot parse yields 0.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // With only_if_exists 0 the server creates a missing atom, so XCB_ATOM_NONE comes back only
    // when the request itself fails.
    const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

void setInputShape(QWindow &window, const QRegion &region)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.handle())
        return;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    // Without the SHAPE extension the server keeps no input shape, so nothing is sent.
    if (!shape || !shape->present)
        return;

    const qreal ratio = window.devicePixelRatio();
    // Qt's region is in device-independent pixels and X wants native ones: at ratio 2 the
    // rectangle 10,10 20x5 becomes 20,20 40x10.
    const QRegion native = ratio == 1 ? region : QTransform::fromScale(ratio, ratio).map(region);
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect &rect : native)
        rectangles.push_back(
            {static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
             static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height())});
    // SO_SET replaces the whole input shape with these rectangles at offset 0, 0, so an empty
    // region leaves the window taking no pointer input at all.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window.winId()), 0,
                         0, static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    // No reply is awaited, so the flush is what sends the request now.
    xcb_flush(connection);
}

void hideTaskbarEntry(QWindow &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // The states already asked for stay.
    std::vector<xcb_atom_t> states;
    // Reads up to 1024 32-bit items; a property of another type or format, or none at all, leaves
    // the list empty.
    const ReplyPointer<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(current.get()));
        // The value length is in bytes, so dividing by 4 gives the number of atoms.
        states.assign(atoms, atoms + xcb_get_property_value_length(current.get()) / 4);
    }
    // Calling this twice adds the skip-taskbar state only once.
    if (std::find(states.begin(), states.end(), skipTaskbar) == states.end())
        states.push_back(skipTaskbar);
    // REPLACE writes the whole merged list, so the earlier states stay only because they were read
    // first.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

bool windowPlaceKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool compositingAvailable()
{
    xcb_connection_t *connection = x11Connection();
    // Off X11 a Wayland session counts as composited; any other platform does not.
    if (!connection)
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));

    // From DISPLAY ":0" this forms "_NET_WM_CM_S0", the selection the EWMH standard has a
    // compositing manager own for screen 0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(defaultScreenNumber());
    const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr));
    // With only_if_exists 1 a missing atom means that no compositing manager ever claimed the
    // selection.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const ReplyPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

QString windowReference(QWindow &window)
{
    // An empty reference fails to parse in bringToFront, which then returns false.
    if (!x11Connection())
        return {};
    return QString::number(window.winId());
}

// The window manager is asked with _NET_ACTIVE_WINDOW as a pager asks, on
// behalf of the user who just started the program again.
bool bringToFront(const QString &reference)
{
    xcb_connection_t *connection = x11Connection();
    bool valid = false;
    // A reference that is not a number, or is zero, leaves nothing to address.
    const auto window = static_cast<xcb_window_t>(reference.toULong(&valid));
    if (!connection || !valid || window == XCB_NONE)
        return false;
    // The window must still exist: a reference left by a copy that ended
    // names nothing, or by now another program's window.
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr));
    const xcb_atom_t activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW");
    // The request goes to the root of the setup's first screen.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!attributes || activeWindow == XCB_ATOM_NONE || !screen)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = 2; // source: a direct user action
    message.data.data32[1] = XCB_CURRENT_TIME;
    // EWMH has such a request sent to the root window with both substructure masks, so the window
    // manager receives it.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Without a window manager nobody answers the request: the window is
    // raised directly, which a window manager would overrule anyway.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
    // True only means the requests were sent, not that the window came to the front.
    return true;
}

} // namespace perchlet
