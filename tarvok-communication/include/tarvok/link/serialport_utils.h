#pragma once

#include "tarvok/link/expected.h"
#include "tarvok/link/link_error.h"
#include "tarvok/link/link_protocol.h"
#include "tarvok/link/port_handle.h"

namespace tarvok {

// Waits until the four bytes of HEADER have arrived in order, within
// HEADER_TIMEOUT from the call, polling every HEADER_POLL_INTERVAL. Other
// bytes are consumed and dropped; a mismatch restarts the match without
// comparing the dropped byte again. The deadline is also checked after each
// dropped byte, so a stream that never forms a header ends the wait in time.
// On success the next byte to read is the status byte.
expected<void, LinkError> wait_for_header(PortHandle& port, WaitClock& clock = system_wait_clock());

}  // namespace tarvok
