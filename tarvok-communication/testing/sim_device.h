#pragma once

// A simulated TARvok device on the far side of a real pseudo-terminal.
//
// The device holds the master side and runs its script (sim_script.h) on a
// thread of its own; the program under test opens `slave_path()` like any
// serial port. Every byte the device receives is recorded in order.
//
//     SimDevice device(SimScript::bootloader({SimReply::ok()}, std::nullopt));
//     auto port = open_serial_port(device.slave_path(), SerialSettings{});
//     ... run the code under test over *port ...
//     ASSERT_TRUE(device.wait_until_finished());
//     EXPECT_EQ(device.received(), expected_bytes);
//     EXPECT_EQ(device.failure(), "");
//
// Start-up. The pseudo-terminal is created in raw mode at 9600 baud (or,
// with `start_unsettled`, with every setting the program must change set
// the other way, see line_settings.h), and the device sends nothing until
// the program has set the port up: it watches the line settings (tcgetattr
// on the master reads the slave's settings) until they show 57600 baud,
// 8N1, raw. Only then does the script start.
// So no byte of the device can meet a terminal that is still cooked (echoed
// back or translated), and none can arrive before the program opened the
// port. The device keeps a slave descriptor of its own for its whole life:
// the line stays up while the program closes and reopens the port, and the
// device can see the program's input queue and hold the program's output
// (used by send_then_inject and early replies).
//
// Timing. SimTiming::Realistic (the default) moves bytes as fast as the
// pseudo-terminal does, but answers a frame no sooner than a real line
// would let the answer reach the host: the wire time at 57600 baud 8N1
// (10 bits per byte) of the frame's bytes and of the reply byte, counted
// from when the frame's first byte arrived, plus `reply_margin` (the
// device's processing time; it also keeps a loaded test machine from
// racing the host's check for early bytes). SimTiming::LineRate paces the
// whole line at 57600 baud 8N1, 5760 bytes per second each way: a received
// byte counts as arrived only one byte time after the line was free and the
// byte was handed over, and every byte the device sends reaches the host
// one byte time after the line became free for it. Replies then go out as
// soon as the last frame byte has arrived, without a margin.
//
// Bytes slipped in between two writes of the program (send_then_inject,
// early replies) are placed without a race: the device holds the program's
// output (tcflow TCOOFF on its own slave descriptor) before it sends, waits
// until the program has read what was sent, gives it `host_settle` to get
// into its next write (which cannot go through), puts the injected bytes
// into the program's input and only then releases the output. So they are
// waiting when that write returns, and were not there before it began.
//
// Hang-ups close the master; the program's reads then see the end of input
// and its writes fail with EIO. The other way round, once the test is done
// with the line, wait_for_host_close() tells whether the program has closed
// the port: the device gives up its own slave descriptor, and the master
// sees the hang-up as soon as no descriptor of the slave is left (a line
// that the device has hung up itself shows nothing: then the descriptors of
// the process tell).
//
// The pseudo-terminal mechanics are PtyLine's (pty_line.h); this class runs
// the script's steps over it. A script that cannot be played (see
// SimScript::problem()) is a fault of the test: constructing a device with
// it stops the test program there, with the problem on standard error.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim_script.h"

namespace tarvok {

enum class SimTiming { Realistic, LineRate };

struct SimOptions {
    SimTiming timing = SimTiming::Realistic;
    // Realistic timing: time added after a frame and its reply could have
    // crossed the line.
    std::chrono::microseconds reply_margin{20000};
    // How long the host is given to get from reading the device's bytes into
    // its next write (send_then_inject, early replies). The host's output is
    // held meanwhile, so a longer time only makes the test slower.
    std::chrono::milliseconds host_settle{200};
    // Wait with the script until the program has set the port up (see
    // above); false starts it at once.
    bool wait_for_host_setup = true;
    // Start the line with unsettled_line()'s settings instead of raw mode,
    // so that every setting the program leaves alone shows.
    bool start_unsettled = false;
};

// The line speed that the timing models: 57600 baud, 10 bits per byte.
inline constexpr std::uint32_t SIM_BAUD_RATE = 57600;
inline constexpr std::uint32_t SIM_BITS_PER_BYTE = 10;

// The time `count` bytes take on the line.
constexpr SimClock::duration sim_wire_time(std::size_t count) {
    return std::chrono::duration_cast<SimClock::duration>(std::chrono::nanoseconds(
        static_cast<std::int64_t>(count) * SIM_BITS_PER_BYTE * 1'000'000'000 / SIM_BAUD_RATE));
}

// One frame as the device took it in.
struct SimFrameRecord {
    std::size_t length = 0;  // data bytes, without the two length bytes
    // When the pseudo-terminal delivered the frame's first byte (about when
    // the host wrote it).
    SimClock::time_point first_byte_read;
    // When the device had the whole frame (LineRate: when its last byte
    // arrived over the modelled line).
    SimClock::time_point complete;
    std::optional<std::uint8_t> reply;
    // When the reply was handed to the pseudo-terminal, i.e. became
    // readable for the host.
    std::optional<SimClock::time_point> reply_written;
};

class PtyLine;
struct SimRecord;

class SimDevice {
public:
    explicit SimDevice(SimScript script, SimOptions options = {});
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // The device node the program opens, e.g. "/dev/pts/3".
    [[nodiscard]] const std::string& slave_path() const { return slave_path_; }

    // Every byte received from the host so far, in order.
    [[nodiscard]] std::vector<std::uint8_t> received() const;
    // Every byte the device has handed to the line so far, in order.
    [[nodiscard]] std::vector<std::uint8_t> sent() const;
    // The frames taken in so far.
    [[nodiscard]] std::vector<SimFrameRecord> frames() const;
    // Whether the program has set the port up (57600 8N1 raw).
    [[nodiscard]] bool host_set_up() const;
    // The line settings as they were when the set-up was seen; none before.
    [[nodiscard]] std::optional<termios> host_settings() const;
    // Whether the script has ended (all steps done, a failure, a hang-up,
    // or the line went away). The device goes on recording after that.
    [[nodiscard]] bool finished() const;
    // Why the script did not go as written (an unexpected command, a
    // pseudo-terminal error, ...); empty when it did.
    [[nodiscard]] std::string failure() const;

    // Ends the script where it is and hangs up (closes the master), so that
    // the program's reads see the end of input and nothing more comes: for a
    // test's watchdog that must break an endless stream or a blocked read.
    // Called from one thread (e.g. the watchdog's), while the test's thread
    // only reads the records.
    void hang_up();

    // Ends the script where it is, gives up the device's own slave
    // descriptor and waits until the line shows that the program has closed
    // the port as well (after a hang-up of the device: until no descriptor
    // of this process refers to the line); false when the port is still
    // open after `timeout`.
    // The device records nothing more afterwards.
    bool wait_for_host_close(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Wait until the script has ended / at least `count` bytes have been
    // received; false when the time-out passed first.
    bool wait_until_finished(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool wait_for_received(std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    SimOptions options_;
    std::string slave_path_;
    // What the device thread records for the test thread, behind a mutex.
    std::unique_ptr<SimRecord> record_;
    std::unique_ptr<PtyLine> line_;
    std::thread thread_;

    void stop_thread();
};

}  // namespace tarvok
