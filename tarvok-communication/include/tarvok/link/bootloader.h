#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tarvok/link/byte_source.h"
#include "tarvok/link/expected.h"
#include "tarvok/link/frame.h"
#include "tarvok/link/frame_error.h"
#include "tarvok/link/io_error.h"

namespace tarvok {

// Fills `buffer` from `source`, repeating reads until it is full. A read
// interrupted by a signal (EINTR) is repeated; a read that delivers nothing
// before the buffer is full fails with IoError::unexpected_eof() (the bytes
// that did arrive are lost); any other failure is returned as it is. An
// empty buffer succeeds without reading.
expected<void, IoError> read_exact(ByteSource& source, std::span<std::uint8_t> buffer);

// Reads one record (four hex digits of the big-endian length N, then 2N hex
// digits of data): its Frame; std::nullopt at the end of the records (the
// input ended within the size field, 0 to 3 characters left, which are
// dropped unseen); or the FrameError of a malformed record or a failed read.
// Reads nothing beyond the record: one exact read of the size field and one
// of the data.
expected<std::optional<Frame>, FrameError> read_frame(ByteSource& source);

// Takes over `source`, reads every record into the FrameList, and closes the
// source before returning, on success and on every failure. The first error
// ends the reading and the frames read so far are dropped. The frames and
// errors are those of read_frame called record after record; the source is
// read in large blocks, though, so that a record costs no system read of its
// own. A failure of the source counts only where the records need the
// characters that the failed read should have delivered.
expected<FrameList, FrameError> read_frames(ByteSource&& source);

}  // namespace tarvok
