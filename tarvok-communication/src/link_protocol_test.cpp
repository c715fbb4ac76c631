// The device link over fake ports, for what a real serial line cannot show:
// the exact poll order, a count of waiting bytes that cannot be read, a write
// that fails, a stream of bytes that never pauses, and time that passes only
// by the waits' own sleeps (a fake WaitClock), which shows every interval
// slept and every deadline exactly.

#include "tarvok/link/link_protocol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error_report_test_util.h"
#include "tarvok/link/link_constants.h"
#include "tarvok/link/serialport_utils.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;
using testing_util::error_report;

// A port driven by functions, recording every operation in `log`.
class FakePort final : public PortHandle {
public:
    std::function<expected<std::uint32_t, SerialPortError>()> on_bytes_waiting = [] { return 0u; };
    std::function<expected<void, IoError>(std::span<std::uint8_t>)> on_read = [](std::span<std::uint8_t>) {
        return expected<void, IoError>(unexpected(IoError::timed_out()));
    };
    std::function<expected<void, IoError>(std::span<const std::uint8_t>)> on_write =
        [](std::span<const std::uint8_t>) { return expected<void, IoError>(); };
    std::function<expected<void, IoError>()> on_drain = [] { return expected<void, IoError>(); };

    std::vector<std::string> log;
    std::string written;
    int bytes_waiting_calls = 0;

    expected<std::uint32_t, SerialPortError> bytes_waiting() override {
        ++bytes_waiting_calls;
        log.push_back("count");
        return on_bytes_waiting();
    }
    expected<void, IoError> read_exactly(std::span<std::uint8_t> buffer) override {
        log.push_back("read " + std::to_string(buffer.size()));
        return on_read(buffer);
    }
    expected<void, IoError> write_fully(std::span<const std::uint8_t> bytes) override {
        log.push_back("write " + std::to_string(bytes.size()));
        auto result = on_write(bytes);
        if (result) {
            written.append(bytes.begin(), bytes.end());
        }
        return result;
    }
    expected<void, IoError> drain_output() override {
        log.push_back("drain");
        return on_drain();
    }
};

// bytes_waiting answers from a list of counts, then 0 for ever.
void script_counts(FakePort& port, std::vector<std::uint32_t> counts) {
    port.on_bytes_waiting = [counts = std::move(counts), next = std::size_t{0}]() mutable {
        return next < counts.size() ? counts[next++] : 0u;
    };
}

void count_always_fails(FakePort& port) {
    port.on_bytes_waiting = [] {
        return expected<std::uint32_t, SerialPortError>(
            unexpected(SerialPortError(SerialPortError::Kind::Io, "Input/output error (os error 5)")));
    };
}

// Every read delivers the next bytes of `pattern`, over and over. After 10 s
// the stream breaks with an I/O error, so that a wait that never looks at
// its deadline fails the test instead of hanging it.
void endless_stream(FakePort& port, std::string pattern) {
    port.on_bytes_waiting = [] { return 1u; };
    port.on_read = [pattern = std::move(pattern), next = std::size_t{0},
                    give_up = LinkClock::now() + 10s](std::span<std::uint8_t> buffer) mutable {
        if (LinkClock::now() >= give_up) {
            return expected<void, IoError>(unexpected(IoError::other("stream ran too long")));
        }
        for (std::uint8_t& byte : buffer) {
            byte = static_cast<std::uint8_t>(pattern[next++ % pattern.size()]);
        }
        return expected<void, IoError>();
    };
}

// Time that passes only when a wait sleeps; every sleep is recorded. A wait
// that sleeps without this clock would never see its deadline: after 10 s of
// real time the clock jumps past every deadline and fails the test.
class FakeClock final : public WaitClock {
public:
    LinkClock::time_point now() override {
        if (LinkClock::now() - created_ > 10s) {
            ADD_FAILURE() << "the wait sleeps without its clock";
            return current_ + 1h;
        }
        return current_;
    }
    void sleep_for(LinkClock::duration interval) override {
        sleeps.push_back(interval);
        current_ += interval;
    }
    [[nodiscard]] LinkClock::duration elapsed() const { return current_ - start_; }
    [[nodiscard]] LinkClock::time_point start() const { return start_; }

    std::vector<LinkClock::duration> sleeps;

private:
    LinkClock::time_point start_ = LinkClock::time_point{} + 1h;
    LinkClock::time_point created_ = LinkClock::now();
    LinkClock::time_point current_ = start_;
};

// The port receives each chunk of bytes at its moment on `clock`, counted
// from the clock's start.
struct TimedChunk {
    std::chrono::milliseconds at;
    std::string bytes;
};

void script_arrivals(FakePort& port, FakeClock& clock, std::vector<TimedChunk> chunks) {
    struct Line {
        std::vector<TimedChunk> chunks;
        std::size_t consumed = 0;
        [[nodiscard]] std::string arrived(const FakeClock& at) const {
            std::string bytes;
            for (const TimedChunk& chunk : chunks) {
                if (at.elapsed() >= chunk.at) {
                    bytes += chunk.bytes;
                }
            }
            return bytes;
        }
    };
    auto line = std::make_shared<Line>(Line{std::move(chunks)});
    port.on_bytes_waiting = [line, &clock] {
        return static_cast<std::uint32_t>(line->arrived(clock).size() - line->consumed);
    };
    port.on_read = [line, &clock](std::span<std::uint8_t> buffer) {
        const std::string bytes = line->arrived(clock);
        if (bytes.size() - line->consumed < buffer.size()) {
            return expected<void, IoError>(unexpected(IoError::timed_out()));
        }
        for (std::uint8_t& byte : buffer) {
            byte = static_cast<std::uint8_t>(bytes[line->consumed++]);
        }
        return expected<void, IoError>();
    };
}

double seconds_since(LinkClock::time_point start) {
    return std::chrono::duration<double>(LinkClock::now() - start).count();
}

// ---------------------------------------------------------------------------
// wait_for_input: the poll order, observed through the count of polls.

struct PollCase {
    const char* name;
    std::vector<std::uint32_t> counts;  // answers of bytes_waiting, then 0
    bool succeeds;
    int polls;
};

class WaitForInputPollOrder : public testing::TestWithParam<PollCase> {};

// The deadline has already passed, so every deadline check fails the wait:
// the outcome and the number of polls show where the deadline is looked at.
TEST_P(WaitForInputPollOrder, WithTheDeadlinePassed) {
    FakePort port;
    script_counts(port, GetParam().counts);
    const auto result = wait_for_input(port, LinkClock::now() - 1s, 1ms);
    EXPECT_EQ(result.has_value(), GetParam().succeeds);
    if (!result) {
        EXPECT_EQ(result.error().kind(), LinkError::Kind::TookTooLong);
    }
    EXPECT_EQ(port.bytes_waiting_calls, GetParam().polls);
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "count"), static_cast<long>(port.log.size()))
        << "the wait never reads";
}

INSTANTIATE_TEST_SUITE_P(Script, WaitForInputPollOrder,
                         testing::Values(
                             // Data at once: success from the first poll, no sleep, no deadline check.
                             PollCase{"DataAtOnce", {3}, true, 1},
                             // Data after the interval: the first poll of the next round reports it.
                             PollCase{"DataAfterInterval", {0, 2, 2}, true, 3},
                             // Nothing: one interval, then the deadline check fails the wait.
                             PollCase{"Nothing", {0, 0}, false, 2},
                             // Data seen after the interval but gone at the next poll: no success;
                             // the wait goes on until an empty interval reaches the deadline check.
                             PollCase{"DataGoneAgain", {0, 4, 0, 0}, false, 4}),
                         [](const testing::TestParamInfo<PollCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(WaitForInput, SleepsOneIntervalBetweenPolls) {
    FakePort port;
    const auto start = LinkClock::now();
    const auto result = wait_for_input(port, start + 200ms, 50ms);
    const double elapsed = seconds_since(start);
    ASSERT_FALSE(result);
    EXPECT_GE(elapsed, 0.2);
    EXPECT_LT(elapsed, 3.0);
    // Two polls per interval; at most 200 ms / 50 ms = 4 intervals (fewer
    // when sleeps overshoot on a loaded machine).
    EXPECT_GE(port.bytes_waiting_calls, 4);
    EXPECT_LE(port.bytes_waiting_calls, 8);
}

// On time that passes only by the wait's own sleeps, a silent port shows
// each sleep and each poll: one interval per round, two polls per round.
TEST(WaitForInput, SleepsExactlyOneIntervalPerRound) {
    FakePort port;
    FakeClock clock;
    const auto result = wait_for_input(port, clock.start() + 200ms, 50ms, clock);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_EQ(clock.sleeps, (std::vector<LinkClock::duration>{50ms, 50ms, 50ms, 50ms}));
    EXPECT_EQ(port.bytes_waiting_calls, 8);
    EXPECT_EQ(clock.elapsed(), 200ms);
}

// Each wait of the link polls a silent port at its own interval until its
// own deadline.
struct SilentWaitCase {
    const char* name;
    std::function<bool(PortHandle&, WaitClock&)> wait;  // true on success
    LinkClock::duration interval;
    std::size_t sleeps;
    LinkClock::duration ends_after;
};

class SilentPortWait : public testing::TestWithParam<SilentWaitCase> {};

TEST_P(SilentPortWait, PollsAtItsIntervalUntilItsDeadline) {
    FakePort port;
    FakeClock clock;
    EXPECT_FALSE(GetParam().wait(port, clock));
    EXPECT_EQ(clock.sleeps, std::vector<LinkClock::duration>(GetParam().sleeps, GetParam().interval));
    EXPECT_EQ(clock.elapsed(), GetParam().ends_after);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SilentPortWait,
    testing::Values(
        SilentWaitCase{"Header", [](PortHandle& port, WaitClock& clock) { return wait_for_header(port, clock).has_value(); },
                       25ms, 12, 300ms},
        SilentWaitCase{"StatusByte",
                       [](PortHandle& port, WaitClock& clock) { return read_status_byte(port, clock).has_value(); },
                       50ms, 10, 500ms}),
    [](const testing::TestParamInfo<SilentWaitCase>& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// A count of waiting bytes that cannot be read looks like an empty port.

TEST(BytesWaitingOrZero, ErrorIsZero) {
    FakePort port;
    count_always_fails(port);
    EXPECT_EQ(bytes_waiting_or_zero(port), 0u);
    script_counts(port, {17});
    EXPECT_EQ(bytes_waiting_or_zero(port), 17u);
}

TEST(FailingCount, EveryWaitEndsByItsDeadline) {
    FakePort port;
    count_always_fails(port);

    auto start = LinkClock::now();
    const auto header = wait_for_header(port);
    double elapsed = seconds_since(start);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_GE(elapsed, 0.3);
    EXPECT_LT(elapsed, 3.0);

    start = LinkClock::now();
    const auto status = read_status_byte(port);
    elapsed = seconds_since(start);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_GE(elapsed, 0.5);
    EXPECT_LT(elapsed, 3.0);

    EXPECT_EQ(
        std::count_if(port.log.begin(), port.log.end(), [](const std::string& s) { return s != "count"; }), 0)
        << "nothing is read";
}

TEST(DiscardInput, ReadsExactlyWhatIsWaiting) {
    FakePort port;
    count_always_fails(port);
    EXPECT_TRUE(discard_input(port));
    EXPECT_EQ(port.log, std::vector<std::string>{"count"});

    FakePort empty;
    EXPECT_TRUE(discard_input(empty));
    EXPECT_EQ(empty.log, std::vector<std::string>{"count"});

    FakePort busy;
    script_counts(busy, {5, 9});
    busy.on_read = [](std::span<std::uint8_t>) { return expected<void, IoError>(); };
    EXPECT_TRUE(discard_input(busy));
    EXPECT_EQ(busy.log, (std::vector<std::string>{"count", "read 5"}));
}

TEST(DiscardInput, ReturnsTheReadErrorUnchanged) {
    FakePort port;
    script_counts(port, {3});
    port.on_read = [](std::span<std::uint8_t>) {
        return expected<void, IoError>(unexpected(IoError::from_os(EIO)));
    };
    const auto result = discard_input(port);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), IoError::from_os(EIO));
    EXPECT_EQ(result.error().message(), "Input/output error (os error 5)");
}

// ---------------------------------------------------------------------------
// The header wait while bytes arrive without a pause.

class EndlessStream : public testing::TestWithParam<const char*> {};

TEST_P(EndlessStream, HeaderWaitEndsByItsDeadline) {
    FakePort port;
    endless_stream(port, GetParam());
    const auto start = LinkClock::now();
    const auto result = wait_for_header(port);
    const double elapsed = seconds_since(start);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_GE(elapsed, 0.3);
    EXPECT_LT(elapsed, 3.0);
}

// Plain noise; a doubled first byte; a header that always breaks off at its
// last byte.
INSTANTIATE_TEST_SUITE_P(Patterns, EndlessStream, testing::Values("x", "TTVO", "TVO"));

TEST(WaitForHeader, FindsTheHeaderInAStreamThatNeverPauses) {
    FakePort port;
    endless_stream(port, "noiseTTVOKTVOK\xff");
    ASSERT_TRUE(wait_for_header(port));
    // "noise" is dropped; "TTVOK" is no header (the second T restarts the
    // match and is dropped with "VOK"); the next "TVOK" is: 14 one-byte reads,
    // and the status byte is next.
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "read 1"), 14);
    const auto status = read_status_byte(port);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, STATUS_BOOTLOADER);
}

// The header wait's deadline counts from its start: a first header byte at
// 200 ms does not give the rest another 300 ms.
struct ArrivalCase {
    const char* name;
    std::chrono::milliseconds rest_at;  // "VOK" and a status byte, after "T" at 200 ms
    bool found;
    LinkClock::duration ends_after;
};

class HeaderDeadline : public testing::TestWithParam<ArrivalCase> {};

TEST_P(HeaderDeadline, CountsFromTheStartOfTheWait) {
    FakePort port;
    FakeClock clock;
    script_arrivals(port, clock, {{200ms, "T"}, {GetParam().rest_at, "VOK\xff"}});
    const auto result = wait_for_header(port, clock);
    EXPECT_EQ(result.has_value(), GetParam().found);
    if (!result) {
        EXPECT_EQ(result.error().message(), "Took too long!");
    }
    EXPECT_EQ(clock.elapsed(), GetParam().ends_after);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, HeaderDeadline,
                         testing::Values(ArrivalCase{"RestInTime", 275ms, true, 275ms},
                                         ArrivalCase{"RestAfterTheDeadline", 350ms, false, 300ms}),
                         [](const testing::TestParamInfo<ArrivalCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---------------------------------------------------------------------------
// Reading one byte.

TEST(ReadByteUntil, ReadFailureIsIo) {
    FakePort port;
    script_counts(port, {1});
    const auto result = read_byte_until(port, LinkClock::now() + 1s, 1ms);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), LinkError::Kind::Io);
    EXPECT_EQ(result.error().message(), "Operation timed out");
    EXPECT_EQ(result.error().cause(), nullptr);
    EXPECT_EQ(error_report("Reading status byte, after header was received", result.error()),
              "Error: Reading status byte, after header was received\n\nCaused by:\n    Operation timed out");
}

TEST(ReadByteUntil, ReadsOneByteOnlyAfterAPollSawData) {
    FakePort port;
    script_counts(port, {0, 0, 0, 1, 1});
    port.on_read = [](std::span<std::uint8_t> buffer) {
        buffer[0] = STATUS_BOOTLOADER;
        return expected<void, IoError>();
    };
    const auto result = read_byte_until(port, LinkClock::now() + 10s, 1ms);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, STATUS_BOOTLOADER);
    EXPECT_EQ(port.log, (std::vector<std::string>{"count", "count", "count", "count", "count", "read 1"}));
}

// ---------------------------------------------------------------------------
// Sending a command.

TEST(SendCommand, HeaderCommandByteThenDrain) {
    FakePort port;
    ASSERT_TRUE(send_command(port, CMD_ENTER_BOOTLOADER));
    EXPECT_EQ(port.written, std::string("TVOK\x07"));
    EXPECT_EQ(port.log, (std::vector<std::string>{"write 4", "write 1", "drain"}));

    FakePort announce;
    const std::array<std::uint8_t, 2> payload{0x01, 0x02};
    ASSERT_TRUE(send_command(announce, CMD_ANNOUNCE_UPDATE, payload));
    EXPECT_EQ(announce.written, std::string("TVOK\xff\x01\x02"));
    EXPECT_EQ(announce.log, (std::vector<std::string>{"write 4", "write 1", "write 2", "drain"}));
}

TEST(SendCommand, FailedHeaderWriteSendsNothingMore) {
    FakePort port;
    port.on_write = [](std::span<const std::uint8_t>) {
        return expected<void, IoError>(unexpected(IoError::from_os(EIO)));
    };
    const auto result = send_command(port, CMD_ANNOUNCE_UPDATE);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), IoError::from_os(EIO));
    EXPECT_EQ(port.log, std::vector<std::string>{"write 4"});
    EXPECT_EQ(error_report("Announce update to bootloader", result.error()),
              "Error: Announce update to bootloader\n\nCaused by:\n    Input/output error (os error 5)");
}

TEST(SendCommand, FailedDrainIsTheResult) {
    FakePort port;
    port.on_drain = [] { return expected<void, IoError>(unexpected(IoError::other("flush failed"))); };
    const auto result = send_command(port, CMD_ENTER_BOOTLOADER);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "flush failed");
    EXPECT_EQ(port.log, (std::vector<std::string>{"write 4", "write 1", "drain"}));
}

// ---------------------------------------------------------------------------
// LinkError texts.

TEST(LinkError, MessageCauseAndDebugText) {
    const LinkError too_long = LinkError::TookTooLong{};
    EXPECT_EQ(too_long.message(), "Took too long!");
    EXPECT_EQ(too_long.cause(), nullptr);
    EXPECT_EQ(too_long.debug_text(), "TookTooLong");
    EXPECT_EQ(error_report("Waiting for response from target", too_long),
              "Error: Waiting for response from target\n\nCaused by:\n    Took too long!");

    const LinkError io = IoError::timed_out();
    EXPECT_EQ(io.kind(), LinkError::Kind::Io);
    EXPECT_EQ(io.message(), "Operation timed out");
    EXPECT_EQ(io.cause(), nullptr);
    EXPECT_EQ(io.debug_text(), "Io(Custom { kind: TimedOut, error: \"Operation timed out\" })");

    const LinkError serial = SerialPortError(SerialPortError::Kind::NoDevice, "No such file or directory");
    EXPECT_EQ(serial.kind(), LinkError::Kind::SerialPort);
    EXPECT_EQ(serial.message(), "No such file or directory");
    EXPECT_EQ(serial.cause(), nullptr);
    EXPECT_EQ(serial.debug_text(),
              "SerialPort(Error { kind: NoDevice, description: \"No such file or directory\" })");
}

TEST(LinkConstants, Values) {
    EXPECT_EQ(std::string(HEADER.begin(), HEADER.end()), "TVOK");
    EXPECT_EQ(CMD_ENTER_BOOTLOADER, 7);
    EXPECT_EQ(CMD_ANNOUNCE_UPDATE, 0xFF);
    EXPECT_EQ(STATUS_BOOTLOADER, 0xFF);
    EXPECT_EQ(REPLY_FRAME_OK, 0x11);
    EXPECT_EQ(REPLY_CRC_ERROR, 0x22);
    EXPECT_EQ(HEADER_TIMEOUT, 300ms);
    EXPECT_EQ(HEADER_POLL_INTERVAL, 25ms);
    EXPECT_EQ(STATUS_TIMEOUT, 500ms);
    EXPECT_EQ(STATUS_POLL_INTERVAL, 50ms);
    EXPECT_EQ(BAUD_RATE, 57600u);
}

}  // namespace
}  // namespace tarvok
