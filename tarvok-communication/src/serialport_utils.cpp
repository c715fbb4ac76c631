#include "tarvok/link/serialport_utils.h"

#include <cstddef>
#include <cstdint>

#include "tarvok/link/link_constants.h"
#include "tarvok/link/link_protocol.h"
#include "tarvok/link/try.h"

namespace tarvok {

expected<void, LinkError> wait_for_header(PortHandle& port, WaitClock& clock) {
    const LinkClock::time_point deadline = clock.now() + HEADER_TIMEOUT;
    std::size_t matched = 0;
    for (;;) {
        const std::uint8_t byte = TARVOK_TRY(read_byte_until(port, deadline, HEADER_POLL_INTERVAL, clock));
        if (byte == HEADER[matched]) {
            if (++matched == HEADER.size()) {
                return {};
            }
            continue;
        }
        // A mismatch restarts the match; the byte itself is dropped. While
        // bytes keep coming, read_byte_until never gets to its own deadline
        // check, so the deadline is looked at here as well.
        matched = 0;
        if (clock.now() >= deadline) {
            return unexpected(LinkError(LinkError::TookTooLong{}));
        }
    }
}

}  // namespace tarvok
