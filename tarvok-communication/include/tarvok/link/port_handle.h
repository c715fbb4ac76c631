#pragma once

#include <cstdint>
#include "tarvok/link/expected.h"
#include <span>

#include "tarvok/link/io_error.h"
#include "tarvok/link/serial_port_error.h"

namespace tarvok {

// The open serial port as the device link uses it. The update worker owns
// it; the functions of the device link borrow it for one call. Destroying
// the handle closes the port.
class PortHandle {
public:
    virtual ~PortHandle() = default;

    // How many received bytes a read would return at once, without waiting.
    // Asking consumes nothing.
    virtual expected<std::uint32_t, SerialPortError> bytes_waiting() = 0;

    // Fills `buffer` with the next buffer.size() received bytes. Each
    // underlying read waits at most the port time-out and then fails with
    // "Operation timed out"; the end of the port's input is an error too.
    virtual expected<void, IoError> read_exactly(std::span<std::uint8_t> buffer) = 0;

    // Writes all bytes in order, repeating writes until all are taken. Each
    // write waits at most the port time-out. Returns once the bytes are
    // handed to the port, not once they are sent.
    virtual expected<void, IoError> write_fully(std::span<const std::uint8_t> bytes) = 0;

    // Returns once every byte written so far has left the port. Its failure
    // text is "flush failed".
    virtual expected<void, IoError> drain_output() = 0;

protected:
    PortHandle() = default;
    PortHandle(const PortHandle&) = delete;
    PortHandle& operator=(const PortHandle&) = delete;
};

}  // namespace tarvok
