/*
 * Device-link helpers built on PortHandle. They wait for input by polling the count of waiting
 * bytes against a deadline, read one byte once a poll saw data, drop whatever is waiting, and send
 * a command as HEADER, command byte and payload followed by a drain. Time comes through a
 * WaitClock so a caller can pass its own; system_wait_clock supplies the real clock. A count that
 * cannot be read counts as zero, so a failing port ends a wait by its deadline.
 */
#include "tarvok/link/link_protocol.h"

#include <thread>
#include <vector>

#include "tarvok/link/link_constants.h"
#include "tarvok/link/try.h"

namespace tarvok {

namespace {

class SystemWaitClock final : public WaitClock {
public:
    LinkClock::time_point now() override { return LinkClock::now(); }
    void sleep_for(LinkClock::duration interval) override { std::this_thread::sleep_for(interval); }
};

}  // namespace

WaitClock& system_wait_clock() {
    static SystemWaitClock clock;
    return clock;
}

// An error from bytes_waiting is treated the same as an empty port.
std::uint32_t bytes_waiting_or_zero(PortHandle& port) {
    const auto count = port.bytes_waiting();
    return count ? *count : 0;
}

// Each round polls, sleeps one interval, then polls again. The deadline is checked only after an
// empty second poll. Data at the first poll succeeds with no sleep even past the deadline. With a
// 200 ms deadline and a 50 ms interval on a clock that only moves by sleeping, the wait makes four
// sleeps and eight polls.
expected<void, LinkError> wait_for_input(PortHandle& port, LinkClock::time_point deadline,
                                         LinkClock::duration poll_interval, WaitClock& clock) {
    for (;;) {
        if (bytes_waiting_or_zero(port) != 0) {
            return {};
        }
        clock.sleep_for(poll_interval);
        if (bytes_waiting_or_zero(port) != 0) {
            continue;  // the poll at the top of the loop reports it
        }
        if (clock.now() >= deadline) {
            return unexpected(LinkError(LinkError::TookTooLong{}));
        }
    }
}

expected<std::uint8_t, LinkError> read_byte_until(PortHandle& port, LinkClock::time_point deadline,
                                                  LinkClock::duration poll_interval, WaitClock& clock) {
    TARVOK_TRY(wait_for_input(port, deadline, poll_interval, clock));
    std::uint8_t byte = 0;
    // A poll only says bytes are waiting, so the read can still fail. Its IoError becomes
    // LinkError::Io.
    if (auto read = port.read_exactly(std::span(&byte, 1)); !read) {
        return unexpected(LinkError(LinkError::Io{std::move(read).error()}));
    }
    return byte;
}

expected<std::uint8_t, LinkError> read_status_byte(PortHandle& port, WaitClock& clock) {
    // The deadline counts from this call, so each status read gets the full STATUS_TIMEOUT.
    return read_byte_until(port, clock.now() + STATUS_TIMEOUT, STATUS_POLL_INTERVAL, clock);
}

expected<void, IoError> discard_input(PortHandle& port) {
    // The count is taken once; bytes that arrive after this poll stay in the port.
    const std::uint32_t count = bytes_waiting_or_zero(port);
    if (count == 0) {
        return {};
    }
    std::vector<std::uint8_t> scratch(count);
    return port.read_exactly(scratch);
}

expected<void, IoError> send_command(PortHandle& port, std::uint8_t command,
                                     std::span<const std::uint8_t> payload) {
    if (auto written = port.write_fully(HEADER); !written) {
        return written;
    }
    if (auto written = port.write_fully(std::span(&command, 1)); !written) {
        return written;
    }
    // An empty payload puts nothing on the wire, so it is not handed to the
    // port at all (a port may take a write of nothing as a write that failed).
    if (!payload.empty()) {
        if (auto written = port.write_fully(payload); !written) {
            return written;
        }
    }
    // The drain runs only after every write succeeded, and its result is the command's result.
    return port.drain_output();
}

}  // namespace tarvok
