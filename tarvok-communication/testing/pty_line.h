#pragma once

// The simulated device's end of the line: the master side of a real
// pseudo-terminal, and what the device thread does with it. It takes in
// and records whatever the host sends (pump, take), sends with the line's
// pacing, watches the host's line settings and input queue, holds the
// host's output to slip bytes in between two of its writes, and hangs up.
// sim_device.h describes the timing and the start-up.
//
// Every operation of the device thread returns false once the device is to
// stop: stop() was called, the line was hung up, or the pseudo-terminal
// failed, which is noted as the record's failure ("read failed: ...").

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarvok/link/expected.h"
#include "sim_device.h"
#include "sim_script.h"

namespace tarvok {

struct SimRecord;

// A byte from the host: when the pseudo-terminal delivered it, and when it
// counts as arrived (LineRate: one byte time after the line was free).
struct LineArrival {
    std::uint8_t byte;
    SimClock::time_point read_at;
    SimClock::time_point ready_at;
};

class PtyLine {
public:
    static constexpr SimClock::time_point NEVER = SimClock::time_point::max();

    // A pseudo-terminal in raw mode at 9600 baud (a speed the program will
    // not use, so that its own set-up can be told apart), or with
    // unsettled_line()'s settings, with the device's own slave descriptor
    // held open. Bytes go to `record` as they pass. On failure: the text of
    // the call that failed ("openpty failed: ...").
    static expected<std::unique_ptr<PtyLine>, std::string> open(SimRecord& record, SimTiming timing,
                                                                bool unsettled);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // The device node the program opens, e.g. "/dev/pts/3".
    [[nodiscard]] const std::string& slave_path() const { return slave_path_; }

    // From any thread: the device thread's waits end and its operations
    // return false from now on.
    void stop();

    // --- The device thread -------------------------------------------------

    // Waits until the host sends something, the deadline passes or the
    // device is stopped, and records what came.
    bool pump(SimClock::time_point deadline = NEVER);
    // Waits until `when`, taking in what the host sends meanwhile.
    bool sleep_until(SimClock::time_point when);
    // Takes the next `count` bytes once they have arrived, or as soon as
    // they were read when `until_arrived` is false (their arrival times
    // still tell when the device may act on them).
    bool take(std::size_t count, std::vector<LineArrival>& out, bool until_arrived = true);
    bool take_bytes(std::size_t count, std::vector<std::uint8_t>& out);

    // Sends `bytes` with the line's pacing; `last_written` receives when the
    // last of them was handed to the pseudo-terminal. With line-rate pacing
    // the first byte goes on the line at `start` (or as soon as the line is
    // free after it): a reply starts when the frame's last byte has arrived,
    // however late the device thread woke up to see that.
    bool send(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written = nullptr,
              std::optional<SimClock::time_point> start = std::nullopt);
    // Holds the host's output, sends `bytes`, waits until the host has read
    // them and has had `host_settle` to get into its next write, puts
    // `injected` into its input and lets the write go through.
    bool send_then_inject(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> injected,
                          SimClock::duration host_settle, SimClock::time_point* bytes_written = nullptr,
                          SimClock::time_point* injected_written = nullptr,
                          std::optional<SimClock::time_point> start = std::nullopt);

    // Holds the host's output, sends `bytes`, waits until the host has read
    // them and has had `host_settle` to get into its next write, and hangs
    // up while that write waits: the write fails.
    bool send_then_hang_up(std::span<const std::uint8_t> bytes, SimClock::duration host_settle);

    // Waits until the program has set the port up: 57600 baud, 8N1, raw.
    bool wait_for_host_setup();

    // Closes the device's side of the line (the host sees a hang-up), once
    // at least `after_total_bytes` bytes have been received since the
    // start, or at once. Nothing can happen on the line afterwards.
    bool hang_up(std::optional<std::size_t> after_total_bytes);

    // --- Once the device thread has ended ------------------------------------

    // Gives up the device's own slave descriptor and waits until the master
    // sees the hang-up, i.e. until the program has closed the port too; on
    // a line that the device has hung up itself, which shows nothing more,
    // until no descriptor of this process refers to the line. False when the
    // port is still open after `timeout`.
    bool wait_for_host_close(SimClock::duration timeout);

private:
    PtyLine(SimRecord& record, SimTiming timing);
    std::optional<std::string> open_descriptors(bool unsettled);

    bool take_in();
    bool write_all(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written);
    bool wait_writable();
    bool host_input(std::size_t& count);
    template <typename Pred>
    bool wait_host_input(Pred done);
    bool hold_host_output(bool hold);
    bool line_failed(const std::string& text);
    void close_master();
    bool line_open_in_this_process() const;

    SimRecord& record_;
    const SimTiming timing_;
    std::string slave_path_;
    int master_ = -1;
    int slave_ = -1;
    dev_t slave_device_ = 0;  // the slave's device number
    int wake_ = -1;  // eventfd: tells the device thread to stop
    bool stop_ = false;
    std::deque<LineArrival> inbox_;
    std::size_t total_received_ = 0;
    SimClock::time_point rx_free_{};
    SimClock::time_point tx_free_{};
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
};

}  // namespace tarvok
