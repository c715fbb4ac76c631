#include "platform/desktop_preference.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <dbus/dbus.h>

#include "platform/detached_call.h"

namespace tarvok {
namespace {

// The desktop portal's settings, which desktops (GNOME, KDE, and others
// through their portal back-ends) use to publish the light or dark preference.
constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS_INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE_NAMESPACE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME_KEY = "color-scheme";
constexpr std::uint32_t PREFERS_DARK = 1;
constexpr std::uint32_t PREFERS_LIGHT = 2;

using Clock = std::chrono::steady_clock;

// Start-up never waits longer than this for a bus, from connecting to the
// answer.
constexpr std::chrono::milliseconds BUDGET{1000};
// The call on its own thread gives up at the deadline itself; this is the
// time it is given beyond that to hand over what it has.
constexpr std::chrono::milliseconds HAND_OVER{200};

// Where libdbus looks for the system bus when DBUS_SYSTEM_BUS_ADDRESS is
// not set or empty.
constexpr const char* DEFAULT_SYSTEM_BUS_ADDRESS = "unix:path=/var/run/dbus/system_bus_socket";

// What hide_buses() puts in a hidden bus's address variable.
constexpr const char* HIDDEN_BUS_ADDRESS = "disabled:";

// A variant may hold a variant: the older Read method wraps the value twice.
constexpr int MAX_VARIANT_DEPTH = 3;

class Deadline {
public:
    explicit Deadline(Clock::time_point end) : end_(end) {}
    [[nodiscard]] Clock::time_point end() const { return end_; }
    // Milliseconds left, or nullopt once the deadline has passed.
    [[nodiscard]] std::optional<int> remaining_ms() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        return static_cast<int>(left.count());
    }

private:
    Clock::time_point end_;
};

class BusError {
public:
    BusError() { dbus_error_init(&error_); }
    ~BusError() { dbus_error_free(&error_); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    DBusError* get() { return &error_; }
    [[nodiscard]] bool is_set() const { return dbus_error_is_set(&error_) != 0; }
    [[nodiscard]] std::string name() const { return error_.name != nullptr ? error_.name : ""; }

private:
    DBusError error_;
};

struct CloseConnection {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct UnrefMessage {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
struct FreeText {
    void operator()(char* text) const { dbus_free(text); }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

// The session bus's address. Without DBUS_SESSION_BUS_ADDRESS only the
// standard per-user socket is tried: libdbus would otherwise "autolaunch" a
// bus of its own, which is slow and leaves a daemon behind.
std::optional<std::string> session_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return std::string(address);
    }
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (runtime_dir == nullptr || *runtime_dir == '\0') {
        return std::nullopt;
    }
    const std::string socket_path = std::string(runtime_dir) + "/bus";
    struct stat info {};
    if (stat(socket_path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        return std::nullopt;
    }
    const std::unique_ptr<char, FreeText> escaped(dbus_address_escape_value(socket_path.c_str()));
    if (!escaped) {
        return std::nullopt;
    }
    return "unix:path=" + std::string(escaped.get());
}

struct CallResult {
    Message reply;
    std::string error_name;  // empty when a reply came
};

CallResult call(DBusConnection* connection, DBusMessage* message, const Deadline& deadline) {
    const auto timeout = deadline.remaining_ms();
    if (!timeout) {
        return {nullptr, DBUS_ERROR_TIMEOUT};
    }
    BusError error;
    Message reply(dbus_connection_send_with_reply_and_block(connection, message, *timeout, error.get()));
    if (!reply) {
        return {nullptr, error.is_set() ? error.name() : std::string(DBUS_ERROR_FAILED)};
    }
    return {std::move(reply), {}};
}

// Drives the authentication handshake until it has succeeded, the peer has
// gone or the deadline has passed. (A blocking call made before the handshake
// is done would wait for it without any time limit.)
bool authenticate(DBusConnection* connection, const Deadline& deadline) {
    while (!dbus_connection_get_is_authenticated(connection)) {
        const auto timeout = deadline.remaining_ms();
        if (!timeout || !dbus_connection_read_write(connection, *timeout) ||
            !dbus_connection_get_is_connected(connection)) {
            return false;
        }
    }
    return true;
}

// The system bus's address, as libdbus finds it.
std::string system_bus_address() {
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address != nullptr && *address != '\0') {
        return address;
    }
    return DEFAULT_SYSTEM_BUS_ADDRESS;
}

// Opens a private connection, authenticates and says Hello to the bus
// ourselves, so that the steps after connecting are bounded by the deadline.
// The connect() itself blocks without a limit: call this on a DetachedCall.
Connection connect_bus(const std::string& address, const Deadline& deadline) {
    BusError error;
    Connection connection(dbus_connection_open_private(address.c_str(), error.get()));
    if (!connection) {
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    if (!authenticate(connection.get(), deadline)) {
        return nullptr;
    }
    const Message hello(
        dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    if (!hello || call(connection.get(), hello.get(), deadline).reply == nullptr) {
        return nullptr;
    }
    return connection;
}

Message settings_call(const char* method) {
    Message message(dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, SETTINGS_INTERFACE, method));
    if (!message) {
        return nullptr;
    }
    const char* name_space = APPEARANCE_NAMESPACE;
    const char* key = COLOR_SCHEME_KEY;
    if (!dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &name_space, DBUS_TYPE_STRING, &key,
                                  DBUS_TYPE_INVALID)) {
        return nullptr;
    }
    return message;
}

// The 32-bit number inside the reply's variant (or variant of a variant).
std::optional<std::uint32_t> color_scheme_of(DBusMessage* reply) {
    DBusMessageIter iter;
    if (!dbus_message_iter_init(reply, &iter)) {
        return std::nullopt;
    }
    for (int depth = 0; depth < MAX_VARIANT_DEPTH && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT;
         ++depth) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&iter, &inner);
        iter = inner;
    }
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t value = 0;
    dbus_message_iter_get_basic(&iter, &value);
    return value;
}

// ReadOne answers with the value in one variant; portals older than it only
// have Read, which wraps the value in a second variant.
std::optional<std::uint32_t> read_color_scheme(DBusConnection* connection, const Deadline& deadline) {
    for (const char* method : {"ReadOne", "Read"}) {
        const Message message = settings_call(method);
        if (!message) {
            return std::nullopt;
        }
        const CallResult result = call(connection, message.get(), deadline);
        if (result.reply) {
            return color_scheme_of(result.reply.get());
        }
        if (result.error_name != DBUS_ERROR_UNKNOWN_METHOD) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

DesktopPreference preference_of(std::optional<std::uint32_t> scheme) {
    if (scheme == PREFERS_DARK) {
        return DesktopPreference::Dark;
    }
    if (scheme == PREFERS_LIGHT) {
        return DesktopPreference::Light;
    }
    return DesktopPreference::Unspecified;
}

// Before libdbus is used from more than one thread.
void prepare_libdbus() {
    dbus_threads_init_default();
    // libdbus would otherwise set the whole process to ignore SIGPIPE; it
    // writes to its sockets without raising the signal anyway.
    dbus_connection_set_change_sigpipe(FALSE);
}

// Connects to the bus at `address` and says Hello, on a thread of its own.
DetachedCall<bool> start_probe(std::string address, const Deadline& deadline) {
    return DetachedCall<bool>([address = std::move(address), deadline] {
        return connect_bus(address, deadline) != nullptr;
    });
}

}  // namespace

SilentBuses find_silent_buses() {
    prepare_libdbus();
    const Deadline deadline(Clock::now() + BUDGET);
    // Both are asked before either is waited for: one second in all.
    std::optional<DetachedCall<bool>> session;
    if (auto address = session_bus_address()) {
        session.emplace(start_probe(std::move(*address), deadline));
    }
    DetachedCall<bool> system = start_probe(system_bus_address(), deadline);
    const auto handed_over = deadline.end() + HAND_OVER;
    SilentBuses silent;
    silent.session = !session || !session->wait_until(handed_over).value_or(false);
    silent.system = !system.wait_until(handed_over).value_or(false);
    return silent;
}

void hide_buses(const SilentBuses& silent) {
    // An address of no known transport: libdbus refuses it at once.
    if (silent.session) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", HIDDEN_BUS_ADDRESS, 1);
    }
    if (silent.system) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", HIDDEN_BUS_ADDRESS, 1);
    }
}

DesktopPreference desktop_preference() {
    auto address = session_bus_address();
    if (!address) {
        return DesktopPreference::Unspecified;
    }
    prepare_libdbus();
    const Deadline deadline(Clock::now() + BUDGET);
    DetachedCall<DesktopPreference> question([address = std::move(*address), deadline] {
        const Connection connection = connect_bus(address, deadline);
        if (!connection) {
            return DesktopPreference::Unspecified;
        }
        return preference_of(read_color_scheme(connection.get(), deadline));
    });
    return question.wait_until(deadline.end() + HAND_OVER).value_or(DesktopPreference::Unspecified);
}

}  // namespace tarvok
