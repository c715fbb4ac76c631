#include "tarvok/link/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include "line_settings.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto SHORT_TIMEOUT = 200ms;

SerialSettings short_timeout_settings() {
    SerialSettings settings;
    settings.timeout = SHORT_TIMEOUT;
    return settings;
}

// A pseudo-terminal whose slave the port under test opens; the test plays
// the far end on the master. The test keeps a slave descriptor of its own,
// so the line stays up while the port closes.
class SerialPortPosix : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        char name[128];
        ASSERT_EQ(::ptsname_r(master_, name, sizeof name), 0);
        path_ = name;
    }

    void TearDown() override {
        port_.reset();
        close_master();
        if (slave_ >= 0) {
            ::close(slave_);
        }
    }

    void open_port(const SerialSettings& settings = short_timeout_settings()) {
        auto port = open_serial_port(path_, settings);
        ASSERT_TRUE(port) << port.error().description();
        port_ = std::move(*port);
    }

    void close_master() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

    void write_master(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads `count` bytes from the master, or fewer if none come for 2 s.
    std::vector<std::uint8_t> read_master(std::size_t count, std::chrono::milliseconds patience = 2s) const {
        std::vector<std::uint8_t> bytes;
        const Clock::time_point give_up = Clock::now() + patience;
        std::uint8_t buffer[4096];
        while (bytes.size() < count && Clock::now() < give_up) {
            pollfd entry{master_, POLLIN, 0};
            if (::poll(&entry, 1, 10) == 1) {
                const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
                if (got <= 0) {
                    break;
                }
                bytes.insert(bytes.end(), buffer, buffer + got);
            }
        }
        return bytes;
    }

    // Whatever else the master receives within a short while.
    std::vector<std::uint8_t> more_from_master() const { return read_master(4096, 50ms); }

    // The port's count of waiting bytes once it has reached `count` (the
    // pseudo-terminal hands bytes over asynchronously), or after 2 s.
    std::uint32_t waiting_once(std::uint32_t count) const {
        const Clock::time_point give_up = Clock::now() + 2s;
        std::uint32_t now = waiting();
        while (now != count && Clock::now() < give_up) {
            std::this_thread::sleep_for(1ms);
            now = waiting();
        }
        return now;
    }

    std::uint32_t waiting() const {
        auto count = port_->bytes_waiting();
        EXPECT_TRUE(count) << (count ? "" : count.error().description());
        return count ? *count : 0;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::unique_ptr<PortHandle> port_;
};

std::vector<std::uint8_t> every_byte_value() {
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// Whatever the line was left with before (flow control, cooked mode, byte
// translations), the port opens at 57600 baud, 8N1, without flow control,
// raw both ways.
TEST_F(SerialPortPosix, OpensAt57600EightNoneOneRaw) {
    const termios unsettled = unsettled_line();
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &unsettled), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(master_, &before), 0);  // the master reads the slave's settings
    ASSERT_GE(update_line_faults(before).size(), 20U) << "the line did not take the unsettled settings";
    open_port(SerialSettings{});
    termios tio{};
    ASSERT_EQ(::tcgetattr(master_, &tio), 0);
    EXPECT_EQ(update_line_faults(tio), std::vector<std::string>{});
}

TEST_F(SerialPortPosix, OtherSettingsReachTheLine) {
    SerialSettings settings;
    settings.baud_rate = 115200;
    settings.stop_bits = StopBits::Two;
    settings.flow_control = FlowControl::Hardware;
    open_port(settings);
    termios tio{};
    ASSERT_EQ(::tcgetattr(master_, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), static_cast<tcflag_t>(CSTOPB | CRTSCTS));
}

// A pseudo-terminal always carries 8 data bits without parity: the port
// reads back what the driver took and refuses to run with other settings.
TEST_F(SerialPortPosix, SettingsTheDriverDropsAreRefused) {
    SerialSettings seven_bits;
    seven_bits.data_bits = DataBits::Seven;
    SerialSettings even_parity;
    even_parity.parity = Parity::Even;
    for (const auto& [settings, description] :
         {std::pair{seven_bits, "The port does not take the data bits setting"},
          std::pair{even_parity, "The port does not take the parity setting"}}) {
        const auto port = open_serial_port(path_, settings);
        ASSERT_FALSE(port) << description;
        EXPECT_EQ(port.error().kind(), SerialPortError::Kind::InvalidInput);
        EXPECT_EQ(port.error().description(), description);
    }
}

// Raw mode: every byte value crosses unchanged both ways (no CR/LF
// translation, no XON/XOFF, no signal or erase characters, no echo).
TEST_F(SerialPortPosix, EveryByteValueCrossesUnchangedBothWays) {
    open_port();
    const std::vector<std::uint8_t> bytes = every_byte_value();

    ASSERT_TRUE(port_->write_fully(bytes));
    EXPECT_EQ(read_master(bytes.size()), bytes);
    EXPECT_TRUE(more_from_master().empty());

    write_master(bytes);
    std::vector<std::uint8_t> got(bytes.size());
    const auto read = port_->read_exactly(got);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(more_from_master().empty());  // nothing was echoed
}

TEST_F(SerialPortPosix, BytesWaitingCountsWithoutConsuming) {
    open_port();
    EXPECT_EQ(waiting(), 0u);
    write_master({1, 2, 3});
    EXPECT_EQ(waiting_once(3), 3u);
    EXPECT_EQ(waiting(), 3u);
    std::uint8_t first[2];
    ASSERT_TRUE(port_->read_exactly(first));
    EXPECT_EQ(waiting(), 1u);
}

// read_exactly keeps reading until the count is complete, across bytes
// that arrive in several pieces.
TEST_F(SerialPortPosix, ReadExactlyCollectsBytesArrivingInPieces) {
    open_port(SerialSettings{});
    std::thread far_end([this] {
        for (std::uint8_t byte : {'a', 'b', 'c'}) {
            std::this_thread::sleep_for(30ms);
            write_master({byte});
        }
    });
    std::uint8_t got[3] = {};
    const auto read = port_->read_exactly(got);
    far_end.join();
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(std::string(got, got + 3), "abc");
}

// Nothing (or too little) arrives: the read ends after the port time-out
// with "Operation timed out".
TEST_F(SerialPortPosix, ReadExactlyTimesOut) {
    open_port();
    for (const std::size_t sent : {0u, 1u}) {
        write_master(std::vector<std::uint8_t>(sent, 0x55));
        std::uint8_t got[2];
        const Clock::time_point start = Clock::now();
        const auto read = port_->read_exactly(got);
        const auto elapsed = Clock::now() - start;
        ASSERT_FALSE(read) << "bytes already waiting: " << sent;
        EXPECT_EQ(read.error().kind(), IoError::Kind::TimedOut);
        EXPECT_EQ(read.error().message(), "Operation timed out");
        EXPECT_GE(elapsed, SHORT_TIMEOUT);
        EXPECT_LT(elapsed, 2s);
    }
}

// A far end that takes nothing: the write ends after the port time-out.
TEST_F(SerialPortPosix, WriteFullyTimesOutWhenTheLineTakesNothing) {
    open_port();
    ASSERT_EQ(::tcflow(slave_, TCOOFF), 0);  // the line stops taking output
    const Clock::time_point start = Clock::now();
    const auto written = port_->write_fully(std::vector<std::uint8_t>{1, 2, 3});
    const auto elapsed = Clock::now() - start;
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "Operation timed out");
    EXPECT_GE(elapsed, SHORT_TIMEOUT);
    EXPECT_LT(elapsed, 2s);
}

// More than the pseudo-terminal can buffer, taken slowly by the far end:
// write_fully repeats its writes until every byte is taken, in order.
TEST_F(SerialPortPosix, WriteFullyRepeatsUntilEverythingIsTaken) {
    open_port(SerialSettings{});
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    std::vector<std::uint8_t> got;
    std::thread far_end([&] {
        std::this_thread::sleep_for(100ms);  // let the buffers fill up first
        got = read_master(bytes.size());
    });
    const auto written = port_->write_fully(bytes);
    far_end.join();
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_TRUE(got == bytes) << "received " << got.size() << " bytes, not the ones written";
}

TEST_F(SerialPortPosix, DrainOutputReturnsOnceWritten) {
    open_port();
    ASSERT_TRUE(port_->write_fully(std::vector<std::uint8_t>{'T', 'V', 'O', 'K', 7}));
    EXPECT_TRUE(port_->drain_output());
    EXPECT_EQ(read_master(5), (std::vector<std::uint8_t>{'T', 'V', 'O', 'K', 7}));
}

// The far end goes away (the device is unplugged): reads end at once with
// the end of input, not after the time-out; writes, the count and the
// drain fail.
TEST_F(SerialPortPosix, HangUpEndsReadsWritesAndDrain) {
    open_port(SerialSettings{});  // 3 s time-out: a hang-up must not wait for it
    std::thread far_end([this] {
        std::this_thread::sleep_for(100ms);
        close_master();
    });
    std::uint8_t byte = 0;
    const Clock::time_point start = Clock::now();
    const auto read = port_->read_exactly(std::span(&byte, 1));
    const auto elapsed = Clock::now() - start;
    far_end.join();
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is_eof()) << read.error().debug_text();
    EXPECT_EQ(read.error().message(), "failed to fill whole buffer");
    EXPECT_LT(elapsed, 2s);

    const auto again = port_->read_exactly(std::span(&byte, 1));
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_eof());

    const auto written = port_->write_fully(std::vector<std::uint8_t>{1});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "Input/output error (os error 5)");

    const auto count = port_->bytes_waiting();
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().description(), "Input/output error");

    const auto drained = port_->drain_output();
    ASSERT_FALSE(drained);
    EXPECT_EQ(drained.error().message(), "flush failed");
}

std::size_t open_descriptor_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// The port is exclusive while open; destroying the handle lifts that and
// closes the descriptor.
TEST_F(SerialPortPosix, ExclusiveWhileOpenAndClosedOnDestruction) {
    const std::size_t before = open_descriptor_count();
    open_port();
    int exclusive = 0;
    ASSERT_EQ(::ioctl(slave_, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    port_.reset();
    ASSERT_EQ(::ioctl(slave_, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(open_descriptor_count(), before);
}

// Ports that cannot be opened: the error says what went wrong, in the
// system's words where it has them.
TEST(SerialPortPosixOpen, FailuresSayWhatWentWrong) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvok-serial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path plain_file = folder / "not-a-port";
    std::ofstream(plain_file) << "text";

    struct Case {
        std::string name;
        SerialSettings settings;
        SerialPortError::Kind kind;
        std::string description;
    };
    SerialSettings odd_rate;
    odd_rate.baud_rate = 12345;
    const std::vector<Case> cases = {
        {"/dev/tarvok-no-such-port", {}, SerialPortError::Kind::NoDevice, "No such file or directory"},
        {(folder / "missing" / "ttyUSB0").string(),
         {},
         SerialPortError::Kind::NoDevice,
         "No such file or directory"},
        {plain_file.string(),
         {},
         SerialPortError::Kind::Unknown,
         "Not a serial port (not a terminal device)"},
        {folder.string(), {}, SerialPortError::Kind::Unknown, "Is a directory"},
        {"/dev/null", {}, SerialPortError::Kind::Unknown, "Not a serial port (not a terminal device)"},
        {"/dev/null", odd_rate, SerialPortError::Kind::InvalidInput, "Unsupported baud rate 12345"},
    };
    for (const Case& c : cases) {
        const auto port = open_serial_port(c.name, c.settings);
        ASSERT_FALSE(port) << c.name;
        EXPECT_EQ(port.error().kind(), c.kind) << c.name;
        EXPECT_EQ(port.error().description(), c.description) << c.name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarvok
