#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "tarvok/link/expected.h"
#include "tarvok/link/io_error.h"
#include "tarvok/link/link_error.h"
#include "tarvok/link/port_handle.h"

namespace tarvok {

using LinkClock = std::chrono::steady_clock;

// Where the waits read the time and how they pause between polls. The
// waits use the monotonic clock and the operating system's sleep; a test
// passes a clock of its own to run them on time it controls.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual LinkClock::time_point now() = 0;
    virtual void sleep_for(LinkClock::duration interval) = 0;

protected:
    WaitClock() = default;
    WaitClock(const WaitClock&) = default;
    WaitClock& operator=(const WaitClock&) = default;
};

// The monotonic clock and the operating system's sleep. Keeps no state.
WaitClock& system_wait_clock();

// The count of bytes waiting on the port; a failure to read the count is
// taken as 0, without any report.
std::uint32_t bytes_waiting_or_zero(PortHandle& port);

// Returns as soon as a poll finds at least one byte waiting; fails with
// TookTooLong once a check after an empty poll interval finds the deadline
// reached. Polls, in this order: poll (success if data); sleep one
// interval; poll (if data, back to the first poll); check the deadline
// (TookTooLong if reached, else back to the first poll). Never reads.
expected<void, LinkError> wait_for_input(PortHandle& port, LinkClock::time_point deadline,
                                         LinkClock::duration poll_interval,
                                         WaitClock& clock = system_wait_clock());

// wait_for_input, then a read of exactly one byte. A failed read is Io.
expected<std::uint8_t, LinkError> read_byte_until(PortHandle& port, LinkClock::time_point deadline,
                                                  LinkClock::duration poll_interval,
                                                  WaitClock& clock = system_wait_clock());

// The status byte right after a completed header: read_byte_until with the
// deadline now + STATUS_TIMEOUT and the interval STATUS_POLL_INTERVAL.
expected<std::uint8_t, LinkError> read_status_byte(PortHandle& port,
                                                   WaitClock& clock = system_wait_clock());

// Reads and drops the bytes waiting at the moment of the call; with nothing
// waiting (or a count that cannot be read) nothing is read. Bytes arriving
// after the count was taken stay waiting.
expected<void, IoError> discard_input(PortHandle& port);

// Sends HEADER, the command byte and the payload, each with write_fully,
// then drains the output. The first failing step ends the command with its
// error unchanged.
expected<void, IoError> send_command(PortHandle& port, std::uint8_t command,
                                     std::span<const std::uint8_t> payload = {});

}  // namespace tarvok
