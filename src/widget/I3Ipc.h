#pragma once

// The IPC of the i3 window manager, which sway speaks too: over the Unix
// socket named by SWAYSOCK (or I3SOCK) each message is the magic "i3-ipc", the
// payload's length and the message type as 32-bit numbers in the machine's
// byte order, and a JSON payload; every request gets one reply of the same
// form.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace perchlet {

enum class I3Message : std::uint32_t { RunCommand = 0, GetTree = 4 };

inline constexpr std::string_view I3Magic = "i3-ipc";
inline constexpr std::size_t I3HeaderSize = I3Magic.size() + 2 * sizeof(std::uint32_t);

// One message as it goes over the socket.
std::string encodeI3Message(std::uint32_t type, std::string_view payload);

struct I3Header
{
    std::uint32_t length = 0;
    std::uint32_t type = 0;
};
// The header at the start of bytes; nothing when they are too short or do not
// begin with the magic.
std::optional<I3Header> decodeI3Header(std::string_view bytes);

// Sends one request over a new connection to the socket and returns the
// reply's payload. Nothing when the socket cannot be reached, the reply is
// malformed or of another type, or the whole exchange takes longer than
// timeoutMilliseconds.
std::optional<QByteArray> i3Request(const std::string &socketPath, I3Message type,
                                    std::string_view payload, int timeoutMilliseconds = 1000);

// A window in the layout tree (the reply to GET_TREE).
struct I3Window
{
    qint64 id = 0;     // the container's con_id
    QRect contentRect; // where the window's content stands on the desktop
    bool floating = false;
};

// Finds the window in the tree: by its X11 window id when it has one
// (xWindow != 0), otherwise by the process id and the window's title.
std::optional<I3Window> findI3Window(const QByteArray &tree, qint64 processId, quint64 xWindow,
                                     const QString &title);

// Whether every command of a RUN_COMMAND reply succeeded.
bool i3CommandsSucceeded(const QByteArray &reply);

// The command that floats a container, takes its border away and puts its
// top-left corner at x, y of the desktop.
std::string i3PlaceCommand(qint64 containerId, int x, int y);

} // namespace perchlet
