/*
 * Talks to the i3 window manager over its Unix-socket IPC. encodeI3Message frames a request as the
 * magic string, a 32-bit length and a 32-bit type in native byte order, then the payload.
 * i3Request connects, sends that frame, reads a header and then exactly the payload length it
 * announces, with every wait bounded by one shared deadline. findI3Window searches the JSON layout
 * tree for a container matching an X window id, or else a process id and title. i3PlaceCommand
 * builds the command that floats and places that container, and i3CommandsSucceeded checks i3's
 * reply to it.
 */
#include "I3Ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace perchlet {

std::string encodeI3Message(std::uint32_t type, std::string_view payload)
{
    // The payload size is narrowed to 32 bits, and both integers are appended as their in-memory
    // bytes, so their byte order is the machine's own.
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string message(I3Magic);
    message.append(reinterpret_cast<const char *>(&length), sizeof length);
    message.append(reinterpret_cast<const char *>(&type), sizeof type);
    message.append(payload);
    return message;
}

std::optional<I3Header> decodeI3Header(std::string_view bytes)
{
    // Anything shorter than a full header, or not starting with the magic, is refused, and bytes
    // past the header are ignored; memcpy reads the fields whatever the alignment of the input.
    if (bytes.size() < I3HeaderSize || bytes.substr(0, I3Magic.size()) != I3Magic)
        return std::nullopt;
    I3Header header;
    std::memcpy(&header.length, bytes.data() + I3Magic.size(), sizeof header.length);
    std::memcpy(&header.type, bytes.data() + I3Magic.size() + sizeof header.length,
                sizeof header.type);
    return header;
}

namespace {

using Clock = std::chrono::steady_clock;

// A connected socket, closed when it goes.
class SocketHandle
{
public:
    explicit SocketHandle(int descriptor)
        : descriptor_(descriptor)
    {}
    ~SocketHandle()
    {
        // A negative descriptor means socket() failed, so there is nothing to close.
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // Copying is deleted so that each descriptor is closed exactly once.
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Waits until the socket is ready for events, or the deadline has passed.
bool waitFor(int descriptor, short events, Clock::time_point deadline)
{
    for (;;) {
        // The time left is recomputed on every pass, so an interrupted poll never runs past the
        // deadline. Less than one millisecond left rounds down to zero and counts as expired.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watched{descriptor, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready > 0)
            return (watched.revents & events) != 0 || (watched.revents & POLLHUP) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int descriptor, std::string_view bytes, Clock::time_point deadline)
{
    while (!bytes.empty()) {
        if (!waitFor(descriptor, POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL makes a write to a closed peer return an error rather than raise SIGPIPE. A
        // partial write is normal: the loop drops the sent prefix and sends the rest.
        const ssize_t sent = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool receiveExactly(int descriptor, std::string &into, std::size_t count,
                    Clock::time_point deadline)
{
    // Bytes are appended after whatever the string already holds. On failure the string keeps its
    // enlarged size with an unfilled tail.
    const std::size_t start = into.size();
    into.resize(start + count);
    std::size_t received = 0;
    while (received < count) {
        if (!waitFor(descriptor, POLLIN, deadline))
            return false;
        const ssize_t got = ::recv(descriptor, into.data() + start + received, count - received, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A return of zero means the peer closed before count bytes arrived.
        if (got <= 0)
            return false;
        received += static_cast<std::size_t>(got);
    }
    return true;
}

// Replies larger than this are not a window manager's answer.
constexpr std::uint32_t LargestReply = 64 * 1024 * 1024;

} // namespace

std::optional<QByteArray> i3Request(const std::string &socketPath, I3Message type,
                                    std::string_view payload, int timeoutMilliseconds)
{
    // One deadline covers the send and both receives, so a 500 ms timeout bounds all of them
    // together. The connect itself has no timeout.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for its terminating NUL, which the zeroing initialiser supplies. An
    // empty path, or one that fills the whole array, is refused.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

    const SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return std::nullopt;

    const auto typeNumber = static_cast<std::uint32_t>(type);
    if (!sendAll(socket.get(), encodeI3Message(typeNumber, payload), deadline))
        return std::nullopt;

    std::string reply;
    if (!receiveExactly(socket.get(), reply, I3HeaderSize, deadline))
        return std::nullopt;
    const std::optional<I3Header> header = decodeI3Header(reply);
    // The reply's type must echo the request's, and the size cap keeps a corrupt length from
    // causing a huge allocation.
    if (!header || header->type != typeNumber || header->length > LargestReply)
        return std::nullopt;
    // The header bytes are dropped so that only the payload is returned.
    reply.clear();
    if (!receiveExactly(socket.get(), reply, header->length, deadline))
        return std::nullopt;
    return QByteArray::fromStdString(reply);
}

namespace {

std::optional<I3Window> findIn(const QJsonObject &node, qint64 processId, quint64 xWindow,
                               const QString &title, bool floating)
{
    // A nonzero xWindow matches on "window" alone; otherwise both "pid" and "name" must match.
    // Missing fields read as 0 or an empty string.
    const bool matches =
        xWindow != 0
            ? node.value("window").toInteger(0) == static_cast<qint64>(xWindow)
            : node.value("pid").toInteger(0) == processId && node.value("name").toString() == title;
    if (matches) {
        const QJsonObject rect = node.value("rect").toObject();
        const QJsonObject inner = node.value("window_rect").toObject();
        I3Window window;
        window.id = node.value("id").toInteger(0);
        // window_rect is relative to rect, so the two are added: rect x 100 with window_rect x 2
        // gives 102.
        window.contentRect = QRect(rect.value("x").toInt() + inner.value("x").toInt(),
                                   rect.value("y").toInt() + inner.value("y").toInt(),
                                   inner.value("width").toInt(), inner.value("height").toInt());
        // A node is floating if any ancestor was reached through floating_nodes, or if its own
        // type is floating_con.
        window.floating = floating || node.value("type").toString() == "floating_con";
        return window;
    }
    // The search is depth-first, visiting tiled children before floating ones, and returns the
    // first match in that order.
    for (const char *children : {"nodes", "floating_nodes"}) {
        const bool childrenFloat = floating || std::strcmp(children, "floating_nodes") == 0;
        for (const QJsonValue child : node.value(children).toArray())
            if (auto found = findIn(child.toObject(), processId, xWindow, title, childrenFloat))
                return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<I3Window> findI3Window(const QByteArray &tree, qint64 processId, quint64 xWindow,
                                     const QString &title)
{
    const QJsonDocument document = QJsonDocument::fromJson(tree);
    if (!document.isObject())
        return std::nullopt;
    return findIn(document.object(), processId, xWindow, title, false);
}

bool i3CommandsSucceeded(const QByteArray &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    // An empty array counts as failure, and an outcome without a "success" field counts as failed.
    if (!document.isArray() || document.array().isEmpty())
        return false;
    for (const QJsonValue outcome : document.array())
        if (!outcome.toObject().value("success").toBool(false))
            return false;
    return true;
}

std::string i3PlaceCommand(qint64 containerId, int x, int y)
{
    // For example, (7, 10, 20) gives "[con_id=7] floating enable, border none, move absolute
    // position 10 20".
    return "[con_id=" + std::to_string(containerId) +
           "] floating enable, border none, move absolute position " + std::to_string(x) + " " +
           std::to_string(y);
}

} // namespace perchlet
