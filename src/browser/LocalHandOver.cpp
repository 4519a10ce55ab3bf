/*
 * Passes the command line of a later start to the copy already running, over a Unix socket in the
 * user's runtime folder. The starting side connects, sends one encoded message and blocks until
 * the answer comes or a step fails. The running side is driven by the GLib main loop: onIncoming
 * checks the peer, readMore and onRead alternate until the message is complete, and the handler
 * given to ListenForLaterStarts then gets the words. Try HandOverThroughSocket before
 * ListenForLaterStarts, because listening removes whatever socket is at the path.
 */
#include "LocalHandOver.h"

#include "core/desktop/AppPath.h"

#include <cerrno>
#include <cstring>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr gsize MaxMessageBytes = 64 * 1024;

constexpr gint64 MaxAgeUs = 1500 * 1000; // older hand-overs were given up by their sender

// The message: the sender's monotonic clock, the working folder, then each argument, each
// ended by a NUL byte; then one more NUL. The answer: "ok\n".
std::string encode(const std::vector<std::string> &arguments, const std::string &workingFolder)
{
    std::string message = std::to_string(g_get_monotonic_time()) + '\0' + workingFolder + '\0';
    for (const std::string &argument : arguments)
        message += argument + '\0';
    return message + '\0';
}

// The first of the two closing NULs ends the last word, the second ends the message. The size test
// keeps the indexes valid after a very short read.
bool complete(const std::string &message)
{
    return message.size() >= 2 && message[message.size() - 1] == '\0' && message[message.size() - 2] == '\0';
}

// State of one exchange, made in onIncoming and freed by finish. The outstanding read writes into
// buffer, so this must stay alive until that read has called back.
struct Connection {
    GSocketConnection *connection;
    std::string received;
    guint timeout = 0;
    std::function<void(const std::vector<std::string> &, const std::string &)> *open;
    char buffer[4096];
};

void finish(Connection *c)
{
    // A timer left running would call dropSilentStart with a freed Connection.
    if (c->timeout)
        g_source_remove(c->timeout);
    g_io_stream_close(G_IO_STREAM(c->connection), nullptr, nullptr);
    g_object_unref(c->connection);
    delete c;
}

void readMore(Connection *c);

void onRead(GObject *source, GAsyncResult *result, gpointer data)
{
    auto *c = static_cast<Connection *>(data);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (n <= 0) {
        finish(c);
        return;
    }
    c->received.append(c->buffer, size_t(n));
    // Tested before completeness, so a finished message that is too long is dropped as well: 65536
    // bytes pass, 65537 do not.
    if (c->received.size() > MaxMessageBytes) {
        finish(c);
        return;
    }
    if (!complete(c->received)) {
        readMore(c);
        return;
    }
    std::vector<std::string> words;
    size_t start = 0;
    // Stopping one short of the size leaves out the closing NUL, which would add an empty word.
    // For 5, NUL, /h, NUL, a, NUL, NUL the size is 8 and start runs 0, 2, 5, 7, which gives three
    // words.
    while (start < c->received.size() - 1) {
        const size_t end = c->received.find('\0', start);
        words.push_back(c->received.substr(start, end - start));
        start = end + 1;
    }
    if (words.size() < 2) {
        finish(c);
        return;
    }
    const gint64 sent = g_ascii_strtoll(words[0].c_str(), nullptr, 10);
    const std::string folder = words[1];
    words.erase(words.begin(), words.begin() + 2);
    GOutputStream *out = g_io_stream_get_output_stream(G_IO_STREAM(c->connection));
    g_output_stream_write_all(out, "ok\n", 3, nullptr, nullptr, nullptr);
    // finish frees c, so the handler pointer is copied out first.
    auto *open = c->open;
    finish(c);
    if (g_get_monotonic_time() - sent <= MaxAgeUs)
        (*open)(words, folder);
}

void readMore(Connection *c)
{
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(c->connection)), c->buffer, sizeof c->buffer,
                              G_PRIORITY_DEFAULT, nullptr, onRead, c);
}

using OpenHandler = std::function<void(const std::vector<std::string> &, const std::string &)>;

gboolean dropSilentStart(gpointer data)
{
    auto *c = static_cast<Connection *>(data);
    // Returning G_SOURCE_REMOVE destroys this timer; with the id cleared, finish does not remove
    // it a second time.
    c->timeout = 0;
    g_io_stream_close(G_IO_STREAM(c->connection), nullptr, nullptr); // the pending read ends it
    return G_SOURCE_REMOVE;
}

gboolean onIncoming(GSocketService *, GSocketConnection *connection, GObject *, gpointer data)
{
    GSocket *socket = g_socket_connection_get_socket(connection);
    g_autoptr(GCredentials) peer = g_socket_get_credentials(socket, nullptr);
    // The user id comes from the kernel, not from the message. If it cannot be read, peer is null
    // and the connection is refused.
    const bool sameUser = peer && g_credentials_get_unix_user(peer, nullptr) == ::getuid();
    if (!sameUser)
        return TRUE; // dropped unread
    // The signal only lends the connection; this reference keeps it open after the return, and
    // finish gives it back.
    auto *c = new Connection{G_SOCKET_CONNECTION(g_object_ref(connection)), {}, 0, static_cast<OpenHandler *>(data), {}};
    // A start that says nothing in time is dropped.
    c->timeout = g_timeout_add_seconds(5, dropSilentStart, c);
    readMore(c);
    return TRUE;
}
} // namespace

std::string HandOverSocketPath()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || !IsFolder(runtime))
        return std::string();
    // Hashing the program's path gives a name of fixed length; 16 hex digits keep it short, as
    // Unix socket paths have a small size limit.
    g_autofree gchar *digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, AppPath().c_str(), -1);
    return std::string(runtime) + "/kestrova-vantorell-" + std::string(digest).substr(0, 16);
}

bool HandOverThroughSocket(const std::vector<std::string> &arguments, const std::string &workingFolder, int timeoutMs)
{
    const std::string path = HandOverSocketPath();
    if (path.empty())
        return false;
    g_autoptr(GSocket) socket = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr);
    if (!socket)
        return false;
    // GSocket counts whole seconds and takes 0 as no limit, hence the floor of 1: 400 ms becomes 1
    // s, 2500 ms becomes 2 s.
    g_socket_set_timeout(socket, guint(std::max(1, timeoutMs / 1000)));
    g_autoptr(GSocketAddress) address = g_unix_socket_address_new(path.c_str());
    bool ok = g_socket_connect(socket, address, nullptr, nullptr);
    const std::string message = encode(arguments, workingFolder);
    if (ok && message.size() <= MaxMessageBytes) {
        size_t sent = 0;
        while (ok && sent < message.size()) {
            const gssize n = g_socket_send(socket, message.data() + sent, message.size() - sent, nullptr, nullptr);
            ok = n > 0;
            sent += ok ? size_t(n) : 0;
        }
        char answer[3] = {};
        size_t got = 0;
        while (ok && got < 3) {
            // Zero bytes means the other side closed without answering, which counts as a failed
            // hand-over.
            const gssize n = g_socket_receive(socket, answer + got, 3 - got, nullptr, nullptr);
            ok = n > 0;
            got += ok ? size_t(n) : 0;
        }
        ok = ok && std::memcmp(answer, "ok\n", 3) == 0;
    } else {
        ok = false;
    }
    g_socket_close(socket, nullptr);
    return ok;
}

bool ListenForLaterStarts(std::function<void(const std::vector<std::string> &, const std::string &)> open)
{
    const std::string path = HandOverSocketPath();
    if (path.empty())
        return false;
    // Left behind by a copy that did not end cleanly: nobody answered on it.
    ::unlink(path.c_str());
    GSocketService *service = g_socket_service_new();
    g_autoptr(GSocketAddress) address = g_unix_socket_address_new(path.c_str());
    // The mask must be in place while the address is bound, since that creates the socket file. It
    // applies to the whole process, so it is put back at once.
    const mode_t before = ::umask(0077); // the socket is this user's alone
    const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                                         G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    ::umask(before);
    if (!listening) {
        g_object_unref(service);
        return false;
    }
    auto *handler = new OpenHandler(std::move(open)); // lives as long as the program
    g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), handler);
    g_socket_service_start(service);
    return true;
}
