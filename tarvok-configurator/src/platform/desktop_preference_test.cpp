/*
 * Checks desktop_preference and find_silent_buses against real and deliberately broken buses.
 * PrivateBus runs a dbus-daemon on a socket in a temporary folder and reads back its address.
 * PortalStandIn takes the portal's name on that bus and answers Settings calls in one of several
 * ways, recording each method name it is asked. UnservedSocket listens but never accepts,
 * optionally with its queue filled, and BusOfKind picks one of these per case. The tests point the
 * bus address variables at them through ScopedEnv and check both the answer and that it came
 * within GIVES_UP_WITHIN.
 */
#include "platform/desktop_preference.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include "platform/detached_call.h"
#include "scoped_env.h"
#include "temp_dir.h"

// Handed to posix_spawnp so that dbus-daemon runs with this process's environment.
extern char** environ;

namespace tarvok {
namespace {

using namespace std::chrono_literals;

// Generous: the preference itself gives up after about a second.
constexpr auto GIVES_UP_WITHIN = 5s;

// A private session bus: a dbus-daemon of its own with no activatable
// services, so that nothing answers unless the test provides it.
class PrivateBus {
public:
    // Writes a session configuration that listens on a socket in the temporary folder and lets any
    // connection own any name and send anywhere, then starts dbus-daemon in the foreground
    // printing its address to a pipe. If any step fails the address stays empty, which the fixture
    // turns into a failed assertion.
    PrivateBus() {
        const auto config = dir_.path() / "session.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n"
                                 "  <type>session</type>\n"
                                 "  <listen>unix:path="
                              << (dir_.path() / "bus").string()
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";
        // Close-on-exec, so only the copy made standard output by the file action reaches the
        // daemon.
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Running as root it complains that it cannot raise its file limit.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string config_arg = "--config-file=" + config.string();
        std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>(config_arg.c_str()),
                                   const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"),
                                   nullptr};
        // On failure pid_ is set back to -1, so neither the read below nor the destructor's kill
        // and wait is attempted.
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Our own write end is closed before reading, so a daemon that exits without printing
        // gives end of file at once instead of running out the 20-second limit.
        close(out[1]);
        if (pid_ > 0) {
            address_ = read_line(out[0]);
        }
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            // The daemon is stopped and reaped in the destructor body, which runs before dir_ and
            // its socket are removed.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    // Reads one byte at a time so nothing past the newline is taken, polling in 100 ms steps for
    // at most 20 seconds. Returns the line without its newline, or empty on timeout, a read error
    // or end of file before any newline.
    static std::string read_line(int fd) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c = 0;
            if (read(fd, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return {};
    }

    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

// How the portal stand-in answers.
enum class Portal {
    Current,        // ReadOne answers v(u); Read answers v(v(u))
    Old,            // no ReadOne (UnknownMethod); Read answers v(v(u))
    OldSingleWrap,  // no ReadOne; Read answers v(u)
    WrongType,      // ReadOne answers v(s)
    NotFound,       // ReadOne answers the portal's NotFound error
    Silent,         // never answers
};

// The desktop portal's settings interface, on its own connection and thread.
class PortalStandIn {
public:
    // Registers with Hello and asks for the portal's name without queueing; if either fails, ready
    // stays false and no thread starts. The filter is installed before the thread so no call is
    // dispatched without it.
    PortalStandIn(const std::string& address, Portal behaviour, std::uint32_t scheme)
        : behaviour_(behaviour), scheme_(scheme) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        if (connection_ == nullptr || !dbus_bus_register(connection_, &error)) {
            dbus_error_free(&error);
            return;
        }
        const int owner = dbus_bus_request_name(connection_, "org.freedesktop.portal.Desktop",
                                                DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        dbus_error_free(&error);
        if (owner != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            return;
        }
        dbus_connection_add_filter(connection_, &PortalStandIn::on_message, this, nullptr);
        ready_ = true;
        // The loop sees stop_ at least every 20 ms, so the destructor's join returns promptly; it
        // also ends when the connection drops.
        thread_ = std::thread([this] {
            while (!stop_ && dbus_connection_read_write_dispatch(connection_, 20)) {
            }
        });
    }
    // The dispatch thread still uses connection_, so it is joined before the name is released and
    // the connection closed.
    ~PortalStandIn() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (ready_) {
            // Synchronously, so that the next stand-in can take the name.
            DBusError error;
            dbus_error_init(&error);
            dbus_bus_release_name(connection_, "org.freedesktop.portal.Desktop", &error);
            dbus_error_free(&error);
        }
        if (connection_ != nullptr) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    PortalStandIn(const PortalStandIn&) = delete;
    PortalStandIn& operator=(const PortalStandIn&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Only method calls on the portal path and Settings interface are taken; anything else, such
    // as the bus's own signals, is passed on. Every taken call's member is recorded first, even in
    // Silent mode, so tests can see what was asked.
    static DBusHandlerResult on_message(DBusConnection* connection, DBusMessage* message, void* self_ptr) {
        auto* self = static_cast<PortalStandIn*>(self_ptr);
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
            !dbus_message_has_interface(message, "org.freedesktop.portal.Settings") ||
            !dbus_message_has_path(message, "/org/freedesktop/portal/desktop")) {
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }
        const std::string member = dbus_message_get_member(message);
        {
            std::lock_guard lock(self->mutex_);
            self->calls_.push_back(member);
        }
        const char* name_space = nullptr;
        const char* key = nullptr;
        DBusError error;
        dbus_error_init(&error);
        const bool args_ok = dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name_space,
                                                   DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID) != 0;
        dbus_error_free(&error);
        // Claiming the call without sending a reply leaves the caller waiting until its own
        // deadline.
        if (self->behaviour_ == Portal::Silent) {
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        DBusMessage* reply = nullptr;
        // args_ok is tested first because name_space and key stay null when the arguments do not
        // parse. Any other namespace or key gets NotFound, so a caller asking for another setting
        // gets no scheme.
        if (!args_ok || std::string(name_space) != "org.freedesktop.appearance" ||
            std::string(key) != "color-scheme") {
            reply = dbus_message_new_error(message, "org.freedesktop.portal.Error.NotFound", "unexpected key");
        } else if (member == "ReadOne") {
            reply = self->answer_read_one(message);
        } else if (member == "Read") {
            reply = self->answer_read(message);
        } else {
            // Any other Settings member gets UnknownMethod.
            reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        }
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    // Current reaches the default branch, one variant around the scheme; Silent never gets here
    // because on_message returns before any reply is built.
    DBusMessage* answer_read_one(DBusMessage* call) const {
        switch (behaviour_) {
        case Portal::Old:
        case Portal::OldSingleWrap:
            return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "No such method 'ReadOne'");
        case Portal::NotFound:
            return dbus_message_new_error(call, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        case Portal::WrongType: {
            DBusMessage* reply = dbus_message_new_method_return(call);
            append_wrapped_string(reply, "dark");
            return reply;
        }
        default: {
            DBusMessage* reply = dbus_message_new_method_return(call);
            append_wrapped_scheme(reply, 1);
            return reply;
        }
        }
    }
    DBusMessage* answer_read(DBusMessage* call) const {
        DBusMessage* reply = dbus_message_new_method_return(call);
        // Read wraps twice, as older portals do, except for OldSingleWrap, whose single wrap
        // checks that a second variant is not required.
        append_wrapped_scheme(reply, behaviour_ == Portal::OldSingleWrap ? 1 : 2);
        return reply;
    }
    // The scheme inside `depth` variants.
    void append_wrapped_scheme(DBusMessage* reply, int depth) const {
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply, &iter);
        append_in_variants(&iter, depth);
    }
    // Recurses inward: each level opens a variant whose signature is "v" while another variant
    // follows and "u" at the last level, and depth 0 appends the number. Example: depth 2 opens a
    // variant typed "v", inside it one typed "u", inside that the uint32, giving v(v(u)).
    void append_in_variants(DBusMessageIter* iter, int depth) const {
        if (depth == 0) {
            const dbus_uint32_t value = scheme_;
            dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &value);
            return;
        }
        DBusMessageIter variant;
        dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, depth == 1 ? "u" : "v", &variant);
        append_in_variants(&variant, depth - 1);
        dbus_message_iter_close_container(iter, &variant);
    }
    static void append_wrapped_string(DBusMessage* reply, const char* text) {
        DBusMessageIter iter;
        DBusMessageIter variant;
        dbus_message_iter_init_append(reply, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
        dbus_message_iter_close_container(&iter, &variant);
    }

    Portal behaviour_;
    std::uint32_t scheme_;
    DBusConnection* connection_ = nullptr;
    bool ready_ = false;
    // Atomic because the destructor sets it on the test's thread while the dispatch thread reads
    // it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards calls_, which on_message appends to on the dispatch thread and calls() copies on the
    // test's thread.
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class DesktopPreferenceTest : public ::testing::Test {
protected:
    // Thread support is switched on before any PortalStandIn starts its thread. env_ is an
    // optional so the session address is set only after the assertion that the daemon started.
    void SetUp() override {
        dbus_threads_init_default();
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    }

    // Asks and checks that the answer came within the bound.
    static DesktopPreference ask() {
        // The bound is checked after the fact, not enforced: a call that never returned would hang
        // the test.
        const auto start = std::chrono::steady_clock::now();
        const DesktopPreference answer = desktop_preference();
        EXPECT_LT(std::chrono::steady_clock::now() - start, GIVES_UP_WITHIN);
        return answer;
    }

    PrivateBus bus_;
    std::optional<ScopedEnv> env_;
};

TEST_F(DesktopPreferenceTest, EachColorSchemeValueOfTheCurrentPortal) {
    // Values 0 and 3 are neither dark nor light; in every case the current portal answers ReadOne,
    // so Read is never asked.
    const std::pair<std::uint32_t, DesktopPreference> cases[] = {
        {1, DesktopPreference::Dark},
        {2, DesktopPreference::Light},
        {0, DesktopPreference::Unspecified},
        {3, DesktopPreference::Unspecified},
    };
    for (const auto& [scheme, expected] : cases) {
        // A new instance per case; the previous one released the portal name in its destructor, so
        // this one can become primary owner, which ready() confirms.
        PortalStandIn portal(bus_.address(), Portal::Current, scheme);
        ASSERT_TRUE(portal.ready());
        EXPECT_EQ(ask(), expected) << "color-scheme " << scheme;
        EXPECT_EQ(portal.calls(), std::vector<std::string>{"ReadOne"});
    }
}

TEST_F(DesktopPreferenceTest, OldPortalIsAskedWithReadAndItsDoubleVariantUnwrapped) {
    const std::pair<std::uint32_t, DesktopPreference> cases[] = {
        {1, DesktopPreference::Dark},
        {2, DesktopPreference::Light},
        {0, DesktopPreference::Unspecified},
    };
    // Both old kinds answer ReadOne with UnknownMethod, so Read follows; the preference must come
    // out the same whether Read wraps once or twice.
    for (const Portal behaviour : {Portal::Old, Portal::OldSingleWrap}) {
        for (const auto& [scheme, expected] : cases) {
            PortalStandIn portal(bus_.address(), behaviour, scheme);
            ASSERT_TRUE(portal.ready());
            EXPECT_EQ(ask(), expected) << "color-scheme " << scheme;
            EXPECT_EQ(portal.calls(), (std::vector<std::string>{"ReadOne", "Read"}));
        }
    }
}

TEST_F(DesktopPreferenceTest, UnusableAnswersAreUnspecified) {
    for (const Portal behaviour : {Portal::WrongType, Portal::NotFound}) {
        PortalStandIn portal(bus_.address(), behaviour, 1);
        ASSERT_TRUE(portal.ready());
        EXPECT_EQ(ask(), DesktopPreference::Unspecified);
        // An error other than a missing method is not retried with Read.
        EXPECT_EQ(portal.calls(), std::vector<std::string>{"ReadOne"});
    }
}

// Nothing owns the portal name and the daemon has no services to start, so the bus itself answers
// ReadOne with an error; that error is not UnknownMethod, so Read is not tried.
TEST_F(DesktopPreferenceTest, NoPortalOnTheBusIsUnspecified) {
    EXPECT_EQ(ask(), DesktopPreference::Unspecified);
}

// Unspecified comes only after the deadline of about a second; ask checks it stays under
// GIVES_UP_WITHIN.
TEST_F(DesktopPreferenceTest, PortalThatNeverAnswersIsUnspecifiedInTime) {
    PortalStandIn portal(bus_.address(), Portal::Silent, 1);
    ASSERT_TRUE(portal.ready());
    EXPECT_EQ(ask(), DesktopPreference::Unspecified);
}

// The runtime folder is empty, so there is no per-user bus socket to fall back on.
TEST(DesktopPreferenceWithoutBus, NoBusAddressAndNoUserBusIsUnspecified) {
    TempDir runtime_dir;
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_dir.path().string());
    // An X display would make libdbus start a bus of its own if it were let.
    ScopedEnv display("DISPLAY", ":99");
    EXPECT_EQ(desktop_preference(), DesktopPreference::Unspecified);
}

// A socket path that does not exist, an address of no transport, and an empty address, which
// counts as unset and falls back to a runtime folder holding no bus socket.
TEST(DesktopPreferenceWithoutBus, AddressOfNoBusIsUnspecified) {
    TempDir dir;
    for (const std::string& address :
         {"unix:path=" + (dir.path() / "missing").string(), std::string("not an address"), std::string("")}) {
        ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address);
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(desktop_preference(), DesktopPreference::Unspecified) << address;
    }
}

// A listening socket that never accepts: it takes connections into its
// queue and never speaks on them. Once its queue is full a blocking
// connect() to it never returns, as with a bus daemon that is stopped.
class UnservedSocket {
public:
    // A backlog of 1 keeps the queue short, so fill_queue needs few connections.
    UnservedSocket() : path_((dir_.path() / "bus").string()) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = address();
        if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
            listen(listener_, 1) != 0) {
            ADD_FAILURE() << "no listening socket at " << path_;
        }
    }
    ~UnservedSocket() {
        for (const int fd : queued_) {
            close(fd);
        }
        if (listener_ >= 0) {
            close(listener_);
        }
    }
    UnservedSocket(const UnservedSocket&) = delete;
    UnservedSocket& operator=(const UnservedSocket&) = delete;

    [[nodiscard]] std::string bus_address() const { return "unix:path=" + path_; }

    // Connects without blocking until the queue takes no more.
    void fill_queue() {
        for (;;) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ASSERT_GE(fd, 0);
            const sockaddr_un addr = address();
            if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
                // For a non-blocking Unix stream socket, EAGAIN means the listener's queue is
                // full; any other error fails the test. The sockets already queued stay open in
                // queued_ so the queue stays full.
                ASSERT_EQ(errno, EAGAIN);
                close(fd);
                return;
            }
            queued_.push_back(fd);
        }
    }

private:
    [[nodiscard]] sockaddr_un address() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr was zero-initialised and copy writes at most one byte less than sun_path holds, so
        // the path keeps a terminating zero.
        path_.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
        return addr;
    }

    TempDir dir_;
    std::string path_;
    int listener_ = -1;
    std::vector<int> queued_;
};

// Calls `function` and checks that it returned within GIVES_UP_WITHIN; the
// test goes on (and fails) even when the call never returns.
template <typename Function>
auto returns_in_time(Function function) -> std::optional<decltype(function())> {
    using Result = decltype(function());
    // The function runs on a DetachedCall, so a call that never returns leaves its thread behind
    // while the test goes on with an empty result.
    DetachedCall<Result> call(std::move(function));
    auto result = call.wait_until(std::chrono::steady_clock::now() + GIVES_UP_WITHIN);
    EXPECT_TRUE(result.has_value()) << "no answer within " << GIVES_UP_WITHIN.count() << " s";
    return result;
}

// A socket that accepts the connection but never speaks, and one that does
// not even take the connection: neither may hold start-up.
TEST(DesktopPreferenceWithoutBus, BusThatNeverSpeaksOrNeverTakesTheConnectionIsUnspecifiedInTime) {
    // Without a full queue the connection is taken but nothing is ever said, so the handshake must
    // give up at the deadline; with a full queue connect itself blocks, and only the call's own
    // thread keeps the answer in time.
    for (const bool queue_full : {false, true}) {
        UnservedSocket bus;
        if (queue_full) {
            bus.fill_queue();
        }
        ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.bus_address());
        EXPECT_EQ(returns_in_time(desktop_preference), DesktopPreference::Unspecified) << "queue full " << queue_full;
    }
}

// How a bus behaves when the start-up probe connects.
enum class Bus { Answers, NeverSpeaks, QueueFull, NotListening };

// A bus of each kind, for as long as the case runs.
class BusOfKind {
public:
    // Answers starts a daemon of its own per instance; NotListening names a path in the temporary
    // folder where nothing is ever created, so connecting fails at once.
    explicit BusOfKind(Bus kind) {
        switch (kind) {
        case Bus::Answers:
            daemon_.emplace();
            address_ = daemon_->address();
            break;
        case Bus::NeverSpeaks:
        case Bus::QueueFull:
            socket_.emplace();
            if (kind == Bus::QueueFull) {
                socket_->fill_queue();
            }
            address_ = socket_->bus_address();
            break;
        case Bus::NotListening:
            address_ = "unix:path=" + (dir_.path() / "nothing").string();
            break;
        }
    }
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    TempDir dir_;
    std::optional<PrivateBus> daemon_;
    std::optional<UnservedSocket> socket_;
    std::string address_;
};

const char* name_of(Bus kind) {
    switch (kind) {
    case Bus::Answers:
        return "answers";
    case Bus::NeverSpeaks:
        return "never speaks";
    case Bus::QueueFull:
        return "queue full";
    case Bus::NotListening:
        return "not listening";
    }
    return "?";
}

// Each kind of session bus beside a system bus that answers, the other way
// round, and both stuck at once, all named in the environment: silent is
// every bus that does not answer, and the answer comes in time.
TEST(SilentBuses, EveryBusThatDoesNotAnswerInTimeIsSilent) {
    // Each kind as session bus beside an answering system bus and the reverse, so the pair where
    // both answer appears twice. The last case stalls both probes at once, and the answer must
    // still come within GIVES_UP_WITHIN.
    std::vector<std::pair<Bus, Bus>> cases;
    for (const Bus kind : {Bus::Answers, Bus::NeverSpeaks, Bus::QueueFull, Bus::NotListening}) {
        cases.emplace_back(kind, Bus::Answers);
        cases.emplace_back(Bus::Answers, kind);
    }
    cases.emplace_back(Bus::QueueFull, Bus::QueueFull);
    for (const auto& [session_kind, system_kind] : cases) {
        const BusOfKind session(session_kind);
        const BusOfKind system(system_kind);
        ASSERT_FALSE(session.address().empty() || system.address().empty()) << "dbus-daemon did not start";
        ScopedEnv session_env("DBUS_SESSION_BUS_ADDRESS", session.address());
        ScopedEnv system_env("DBUS_SYSTEM_BUS_ADDRESS", system.address());
        // find_silent_buses is run under the same bound, so a probe that blocks fails the case
        // instead of hanging.
        const auto silent = returns_in_time(find_silent_buses);
        ASSERT_TRUE(silent.has_value());
        const std::string which =
            std::string("session bus ") + name_of(session_kind) + ", system bus " + name_of(system_kind);
        EXPECT_EQ(silent->session, session_kind != Bus::Answers) << which;
        EXPECT_EQ(silent->system, system_kind != Bus::Answers) << which;
    }
}

// Without an address the session bus is the user's socket in XDG_RUNTIME_DIR,
// or there is none; the system bus is the standard socket, or whatever
// DBUS_SYSTEM_BUS_ADDRESS names when it is not empty.
TEST(SilentBuses, BusesThatAreNotNamedAreLookedForWhereLibdbusLooks) {
    // The session bus is found here only through XDG_RUNTIME_DIR/bus, made a symbolic link to the
    // private daemon's socket; stat follows the link, so the socket check in session_bus_address
    // passes.
    const PrivateBus user_bus;
    ASSERT_FALSE(user_bus.address().empty()) << "dbus-daemon did not start";
    TempDir no_user_bus;
    TempDir runtime_dir;
    // The user's bus as a link to the private one's socket.
    const std::string prefix = "unix:path=";
    // rfind from position 0 only matches at the start, so this checks that the address begins with
    // the prefix.
    ASSERT_EQ(user_bus.address().rfind(prefix, 0), 0U) << user_bus.address();
    std::string socket_path = user_bus.address().substr(prefix.size());
    // Anything the daemon printed after a comma is cut off, leaving the bare socket path.
    socket_path = socket_path.substr(0, socket_path.find(','));
    std::filesystem::create_symlink(socket_path, runtime_dir.path() / "bus");

    ScopedEnv session_env("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    // An empty system address counts as unset, so the standard system socket is what gets probed.
    ScopedEnv system_env("DBUS_SYSTEM_BUS_ADDRESS", "");
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", no_user_bus.path().string());
        // This runtime folder holds no bus socket, so the session bus is silent and no probe is
        // started for it.
        EXPECT_TRUE(find_silent_buses().session);
    }
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_dir.path().string());
        EXPECT_FALSE(find_silent_buses().session);
    }
    // The standard system socket is what this machine has, or has not.
    struct stat info {};
    const bool system_socket =
        stat("/var/run/dbus/system_bus_socket", &info) == 0 && S_ISSOCK(info.st_mode);
    // Checked only when the standard socket is absent, since a real system bus on this machine
    // could answer.
    if (!system_socket) {
        EXPECT_TRUE(find_silent_buses().system);
    }
    // A non-empty DBUS_SYSTEM_BUS_ADDRESS is used as it stands; here it names the private daemon,
    // which answers Hello.
    ScopedEnv named_system("DBUS_SYSTEM_BUS_ADDRESS", user_bus.address());
    EXPECT_FALSE(find_silent_buses().system);
}

}  // namespace
}  // namespace tarvok
