#include "platform/desktop_preference.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

#include "temp_dir.h"

extern char** environ;

namespace tarvok {
namespace {

using namespace std::chrono_literals;

// Generous: the preference itself gives up after about a second.
constexpr auto GIVES_UP_WITHIN = 5s;

// Sets (or unsets) an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A private session bus: a dbus-daemon of its own with no activatable
// services, so that nothing answers unless the test provides it.
class PrivateBus {
public:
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
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (pid_ > 0) {
            address_ = read_line(out[0]);
        }
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    [[nodiscard]] const std::string& address() const { return address_; }

private:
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
        thread_ = std::thread([this] {
            while (!stop_ && dbus_connection_read_write_dispatch(connection_, 20)) {
            }
        });
    }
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
        if (self->behaviour_ == Portal::Silent) {
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        DBusMessage* reply = nullptr;
        if (!args_ok || std::string(name_space) != "org.freedesktop.appearance" ||
            std::string(key) != "color-scheme") {
            reply = dbus_message_new_error(message, "org.freedesktop.portal.Error.NotFound", "unexpected key");
        } else if (member == "ReadOne") {
            reply = self->answer_read_one(message);
        } else if (member == "Read") {
            reply = self->answer_read(message);
        } else {
            reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        }
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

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
        append_wrapped_scheme(reply, behaviour_ == Portal::OldSingleWrap ? 1 : 2);
        return reply;
    }
    // The scheme inside `depth` variants.
    void append_wrapped_scheme(DBusMessage* reply, int depth) const {
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply, &iter);
        append_in_variants(&iter, depth);
    }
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
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

class DesktopPreferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbus_threads_init_default();
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    }

    // Asks and checks that the answer came within the bound.
    static DesktopPreference ask() {
        const auto start = std::chrono::steady_clock::now();
        const DesktopPreference answer = desktop_preference();
        EXPECT_LT(std::chrono::steady_clock::now() - start, GIVES_UP_WITHIN);
        return answer;
    }

    PrivateBus bus_;
    std::optional<ScopedEnv> env_;
};

TEST_F(DesktopPreferenceTest, EachColorSchemeValueOfTheCurrentPortal) {
    const std::pair<std::uint32_t, DesktopPreference> cases[] = {
        {1, DesktopPreference::Dark},
        {2, DesktopPreference::Light},
        {0, DesktopPreference::Unspecified},
        {3, DesktopPreference::Unspecified},
    };
    for (const auto& [scheme, expected] : cases) {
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

TEST_F(DesktopPreferenceTest, NoPortalOnTheBusIsUnspecified) {
    EXPECT_EQ(ask(), DesktopPreference::Unspecified);
}

TEST_F(DesktopPreferenceTest, PortalThatNeverAnswersIsUnspecifiedInTime) {
    PortalStandIn portal(bus_.address(), Portal::Silent, 1);
    ASSERT_TRUE(portal.ready());
    EXPECT_EQ(ask(), DesktopPreference::Unspecified);
}

TEST(DesktopPreferenceWithoutBus, NoBusAddressAndNoUserBusIsUnspecified) {
    TempDir runtime_dir;
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_dir.path().string());
    // An X display would make libdbus start a bus of its own if it were let.
    ScopedEnv display("DISPLAY", ":99");
    EXPECT_EQ(desktop_preference(), DesktopPreference::Unspecified);
}

TEST(DesktopPreferenceWithoutBus, AddressOfNoBusIsUnspecified) {
    TempDir dir;
    for (const std::string& address :
         {"unix:path=" + (dir.path() / "missing").string(), std::string("not an address"), std::string("")}) {
        ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address);
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(desktop_preference(), DesktopPreference::Unspecified) << address;
    }
}

// A socket that accepts the connection but never speaks: the handshake
// itself must not hold start-up.
TEST(DesktopPreferenceWithoutBus, BusThatNeverSpeaksIsUnspecifiedInTime) {
    TempDir dir;
    const std::string path = (dir.path() / "mute").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(addr.sun_path));
    path.copy(addr.sun_path, path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop_preference(), DesktopPreference::Unspecified);
    EXPECT_LT(std::chrono::steady_clock::now() - start, GIVES_UP_WITHIN);
    close(listener);
}

}  // namespace
}  // namespace tarvok
