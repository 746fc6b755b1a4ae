/*
 * Tests the i3 IPC helpers. A framed message is the "i3-ipc" magic, then length and type as
 * little-endian 32-bit numbers, then the payload, and the header decoder is checked against that
 * layout. Requests go over a Unix socket to FakeI3Server, whose thread accepts one connection per
 * scripted reply and records each request. The remaining tests search a sway-style layout tree for
 * a window by X11 id or by process and title, judge command replies, and check the text of the
 * place command.
 */
#include "I3Ipc.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace perchlet {
namespace {

// The magic, then length and type as little-endian 32-bit numbers (the byte
// order of the machines the program is built for).
std::string framed(std::uint32_t length, std::uint32_t type, std::string_view payload)
{
    std::string bytes = "i3-ipc";
    for (std::uint32_t number : {length, type})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((number >> shift) & 0xff));
    // The 14-byte header is the 6-byte magic plus two 4-byte numbers. A 300-byte payload therefore
    // has the length bytes 2C 01 00 00.
    bytes.append(payload);
    return bytes;
}

TEST(I3Ipc, FramesAMessageWithMagicLengthAndType)
{
    const struct
    {
        const char *name;
        std::uint32_t type;
        std::string payload;
    } rows[] = {
        {"tree request", 4, ""},
        {"command", 0, "[con_id=7] floating enable"},
        {"payload over 255 bytes", 0, std::string(300, 'x')},
    };
    for (const auto &row : rows) {
        const std::string message = encodeI3Message(row.type, row.payload);
        EXPECT_EQ(message,
                  framed(static_cast<std::uint32_t>(row.payload.size()), row.type, row.payload))
            << row.name;
        const std::optional<I3Header> header = decodeI3Header(message);
        ASSERT_TRUE(header) << row.name;
        EXPECT_EQ(header->length, row.payload.size()) << row.name;
        EXPECT_EQ(header->type, row.type) << row.name;
    }
}

TEST(I3Ipc, RejectsAHeaderThatIsShortOrLacksTheMagic)
{
    // Thirteen bytes is one short of the 14-byte header, so even a correct magic is rejected.
    EXPECT_FALSE(decodeI3Header(framed(0, 4, "").substr(0, 13)));
    EXPECT_FALSE(decodeI3Header("i3-ipX" + framed(0, 4, "").substr(6)));
    EXPECT_FALSE(decodeI3Header(""));
}

// A window manager's socket that answers each connection with the next of its
// scripted replies, sent in pieces of at most `piece` bytes, after it has read
// one whole request. A reply of nullopt reads the request and never answers
// until the client goes.
class FakeI3Server
{
public:
    explicit FakeI3Server(std::vector<std::optional<std::string>> replies, std::size_t piece = 5)
        : replies_(std::move(replies))
        , piece_(piece)
    {
        path_ = directory_.filePath("ipc.sock").toStdString();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address leaves a terminating null after the copied path.
        std::memcpy(address.sun_path, path_.data(), path_.size());
        if (::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("cannot listen on " + path_);
        // serve runs on its own thread so the test can call i3Request on the main thread against
        // it.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeI3Server()
    {
        // The thread is joined before the listener is closed because serve still polls and accepts
        // on it.
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    const std::string &path() const { return path_; }
    // The requests as they came over the socket; read once the client is done.
    std::vector<std::string> requests()
    {
        // Joining first means requests_ is read only after serve has finished writing it.
        if (thread_.joinable())
            thread_.join();
        return requests_;
    }

private:
    void serve()
    {
        for (const std::optional<std::string> &reply : replies_) {
            pollfd waiting{listener_, POLLIN, 0};
            // A 10000 ms poll limit keeps a client that never connects from hanging the thread.
            // serve then returns and the remaining replies go unused.
            if (::poll(&waiting, 1, 10000) <= 0)
                return;
            const int client = ::accept(listener_, nullptr, nullptr);
            // If the header does not decode, only those bytes are recorded and no payload is read.
            std::string request = readBytes(client, I3HeaderSize);
            if (const std::optional<I3Header> header = decodeI3Header(request))
                request += readBytes(client, header->length);
            requests_.push_back(request);
            if (reply) {
                // Sending in pieces of piece_ bytes makes the client reassemble a reply spread
                // over several reads. MSG_NOSIGNAL keeps a client that has already gone from
                // raising SIGPIPE.
                for (std::size_t at = 0; at < reply->size(); at += piece_)
                    ::send(client, reply->data() + at, std::min(piece_, reply->size() - at),
                           MSG_NOSIGNAL);
            } else {
                char rest;
                // For a nullopt reply the loop reads until recv returns 0 or an error, which
                // happens only once the client closes its end.
                while (::recv(client, &rest, 1, 0) > 0) {
                }
            }
            ::close(client);
        }
    }

    static std::string readBytes(int client, std::size_t count)
    {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(client, bytes.data() + got, count - got, 0);
            // An early close or an error ends the read, and the shortened string is kept as it is.
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

    QTemporaryDir directory_;
    std::string path_;
    int listener_ = -1;
    std::vector<std::optional<std::string>> replies_;
    std::size_t piece_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

TEST(I3Ipc, SendsTheFramedRequestAndReturnsTheReplyPayload)
{
    const std::string tree = R"({"id":1,"nodes":[]})";
    FakeI3Server server({framed(static_cast<std::uint32_t>(tree.size()), 4, tree)});
    const std::optional<QByteArray> reply = i3Request(server.path(), I3Message::GetTree, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->toStdString(), tree);
    // GetTree goes out as type 4 with an empty payload.
    EXPECT_EQ(server.requests(), std::vector<std::string>{framed(0, 4, "")});
}

TEST(I3Ipc, CommandPayloadGoesOutWhole)
{
    const std::string command = i3PlaceCommand(94, 400, 300);
    const std::string answer = R"([{"success":true}])";
    // A piece size of 1 delivers the answer one byte per send.
    FakeI3Server server({framed(static_cast<std::uint32_t>(answer.size()), 0, answer)}, 1);
    const std::optional<QByteArray> reply =
        i3Request(server.path(), I3Message::RunCommand, command);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(i3CommandsSucceeded(*reply));
    // The whole command must arrive as a single request, framed with its full length and type 0.
    EXPECT_EQ(server.requests(), std::vector<std::string>{framed(
                                     static_cast<std::uint32_t>(command.size()), 0, command)});
}

TEST(I3Ipc, AnswersNothingForABrokenOrMissingReply)
{
    const std::string payload = R"({"id":1})";
    const auto length = static_cast<std::uint32_t>(payload.size());
    const struct
    {
        const char *name;
        std::optional<std::string> reply;
    } rows[] = {
        {"reply of another type", framed(length, 0, payload)},
        {"reply without the magic", "i3-ipX" + framed(length, 4, payload).substr(6)},
        {"connection closed inside the payload", framed(length, 4, payload).substr(0, 20)},
        {"connection closed inside the header", framed(length, 4, payload).substr(0, 9)},
        {"no answer at all", std::nullopt},
    };
    // Each row gets its own server with one scripted reply, and i3Request must yield nothing in
    // every case. The last argument, 300, bounds the wait, which the no-answer row relies on to
    // finish.
    for (const auto &row : rows) {
        FakeI3Server server({row.reply});
        EXPECT_FALSE(i3Request(server.path(), I3Message::GetTree, {}, 300)) << row.name;
    }
}

TEST(I3Ipc, AnswersNothingWithoutASocket)
{
    QTemporaryDir directory;
    // A path with no socket behind it, and an empty path, both give nothing instead of throwing.
    EXPECT_FALSE(i3Request(directory.filePath("none.sock").toStdString(), I3Message::GetTree, {}));
    EXPECT_FALSE(i3Request("", I3Message::GetTree, {}));
}

// A small layout tree as sway gives it: an output, a workspace with one tiled
// window and two floating ones, the widget and its settings dialog.
const char *const layoutTree = R"({
  "id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
  "nodes": [{
    "id": 3, "type": "output", "name": "HEADLESS-1",
    "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
    "nodes": [{
      "id": 4, "type": "workspace", "name": "1",
      "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
      "nodes": [{"id": 5, "type": "con", "name": "xterm", "pid": 200, "window": 4194310,
                 "rect": {"x": 0, "y": 0, "width": 1280, "height": 800},
                 "window_rect": {"x": 2, "y": 2, "width": 1276, "height": 796}, "nodes": []}],
      "floating_nodes": [
        {"id": 7, "type": "floating_con", "name": "設定", "pid": 300,
         "rect": {"x": 10, "y": 10, "width": 500, "height": 400},
         "window_rect": {"x": 0, "y": 0, "width": 500, "height": 400}, "nodes": []},
        {"id": 8, "type": "floating_con", "name": "Perchlet", "pid": 300, "window": 6291462,
         "rect": {"x": 398, "y": 277, "width": 226, "height": 321},
         "window_rect": {"x": 2, "y": 23, "width": 222, "height": 294}, "nodes": []}
      ]
    }]
  }]
})";

// A nonzero X11 id is matched by window id alone; in the "unknown X11 window" row the process and
// title match id 8, yet nothing is found. With an id of 0, process and title decide, and only the
// matching title among id 7 and id 8 is taken.
TEST(I3Ipc, FindsTheWidgetInTheLayoutTree)
{
    const struct
    {
        const char *name;
        qint64 pid;
        quint64 xWindow;
        QString title;
        std::optional<qint64> id;
    } rows[] = {
        {"X11 window by its id", 0, 6291462, "", 8},
        {"Wayland window by process and title, past its dialog", 300, 0, "Perchlet", 8},
        {"dialog of the same process", 300, 0, "設定", 7},
        {"tiled window", 200, 0, "xterm", 5},
        {"unknown X11 window", 300, 1234, "Perchlet", std::nullopt},
        {"other process", 301, 0, "Perchlet", std::nullopt},
    };
    for (const auto &row : rows) {
        const std::optional<I3Window> found =
            findI3Window(layoutTree, row.pid, row.xWindow, row.title);
        ASSERT_EQ(found.has_value(), row.id.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(found->id, *row.id) << row.name;
        }
    }
}

TEST(I3Ipc, WidgetPlaceIsItsContentNotItsBorder)
{
    const std::optional<I3Window> widget = findI3Window(layoutTree, 300, 0, "Perchlet");
    ASSERT_TRUE(widget);
    // The content rect is the node's rect offset by its window_rect: 398 + 2 = 400 and 277 + 23 =
    // 300, with window_rect's 222 x 294 as the size.
    EXPECT_EQ(widget->contentRect, QRect(400, 300, 222, 294));
    EXPECT_TRUE(widget->floating);
    const std::optional<I3Window> tiled = findI3Window(layoutTree, 200, 0, "xterm");
    ASSERT_TRUE(tiled);
    EXPECT_FALSE(tiled->floating);
    // Input that is not JSON gives no window.
    EXPECT_FALSE(findI3Window("not json", 300, 0, "Perchlet"));
}

TEST(I3Ipc, CommandsSucceedOnlyWhenEveryOneDid)
{
    const struct
    {
        const char *reply;
        bool succeeded;
    } rows[] = {
        {R"([{"success":true}])", true},
        {R"([{"success":true},{"success":true}])", true},
        {R"([{"success":true},{"success":false,"error":"No matching node"}])", false},
        {R"([])", false},
        {R"({"success":true})", false},
        {"", false},
    };
    // Success needs a non-empty array whose every entry has success true. An empty array, a bare
    // object or an empty string all count as failure.
    for (const auto &row : rows)
        EXPECT_EQ(i3CommandsSucceeded(row.reply), row.succeeded) << row.reply;
}

TEST(I3Ipc, PlaceCommandFloatsUnframedAtTheDesktopPlace)
{
    EXPECT_EQ(i3PlaceCommand(8, 400, 300),
              "[con_id=8] floating enable, border none, move absolute position 400 300");
    // Negative coordinates are written as they are, with a minus sign.
    EXPECT_EQ(i3PlaceCommand(12, -20, 0),
              "[con_id=12] floating enable, border none, move absolute position -20 0");
}

} // namespace
} // namespace perchlet
