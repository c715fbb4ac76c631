#include "tarvok/link/bootloader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "tarvok/link/hex.h"
#include "tarvok/link/try.h"

namespace tarvok {

namespace {

constexpr std::size_t SIZE_DIGITS = 4;

// Bytes that read_frames asks the source for at a time. A file of small
// records then costs one system read per this many characters instead of two
// per record, and the buffer stays in the processor's cache.
constexpr std::size_t READ_AHEAD = 64 * 1024;

// Reads from `source` into `into` until at least `minimum` bytes (at most
// into.size()) have arrived, and returns how many did. A read interrupted by
// a signal is repeated; the end of the source before the minimum fails with
// IoError::unexpected_eof(); any other failure is returned as it is. A
// minimum of 0 succeeds without reading.
expected<std::size_t, IoError> read_at_least(ByteSource& source, std::span<std::uint8_t> into, std::size_t minimum) {
    std::size_t filled = 0;
    while (filled < minimum) {
        auto read = source.read_some(into.subspan(filled));
        if (!read) {
            if (read.error().is_interrupted()) {
                continue;
            }
            return unexpected(std::move(read).error());
        }
        if (*read == 0) {
            return unexpected(IoError::unexpected_eof());
        }
        filled += *read;
    }
    return filled;
}

// Closes the source when the reading ends, however it ends.
class CloseOnExit {
public:
    explicit CloseOnExit(ByteSource& source) : source_(source) {}
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;
    ~CloseOnExit() { source_.close(); }

private:
    ByteSource& source_;
};

// Both inputs below hand out the next n characters of the source as one
// contiguous block, valid until the next take, or the error of the exact read
// that should have delivered them: IoError::unexpected_eof() when the source
// ends first, or the source's own error. Neither makes another read once the
// characters wanted are there, so a failure of the source shows at the same
// character, whichever input reads it.

// Takes straight from the source: one exact read per take, nothing read
// ahead, so the source stands right after the characters taken.
class DirectInput {
public:
    explicit DirectInput(ByteSource& source) : source_(source) {}

    expected<const std::uint8_t*, IoError> take(std::size_t count) {
        if (count > capacity_) {
            scratch_ = std::make_unique_for_overwrite<std::uint8_t[]>(count);
            capacity_ = count;
        }
        std::uint8_t* bytes = count == 0 ? &none_ : scratch_.get();
        TARVOK_TRY(read_exact(source_, std::span(bytes, count)));
        return bytes;
    }

private:
    ByteSource& source_;
    std::unique_ptr<std::uint8_t[]> scratch_;
    std::size_t capacity_ = 0;
    std::uint8_t none_ = 0;
};

// Takes from a buffer that is refilled with large reads. A refill reads only
// until the characters wanted have arrived: a failure of the source after
// them is met only when the records need the characters behind it.
class BufferedInput {
public:
    explicit BufferedInput(ByteSource& source)
        : source_(source), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(READ_AHEAD)),
          capacity_(READ_AHEAD) {}

    expected<const std::uint8_t*, IoError> take(std::size_t count) {
        if (end_ - begin_ < count) {
            TARVOK_TRY(fill(count));
        }
        const std::uint8_t* bytes = buffer_.get() + begin_;
        begin_ += count;
        return bytes;
    }

private:
    // Moves the characters not yet taken to the front, making room for
    // `count` of them, then reads until that many are there.
    expected<void, IoError> fill(std::size_t count) {
        const std::size_t waiting = end_ - begin_;
        if (count > capacity_) {
            const std::size_t capacity = count + READ_AHEAD;
            auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            std::copy_n(buffer_.get() + begin_, waiting, larger.get());
            buffer_ = std::move(larger);
            capacity_ = capacity;
        } else if (begin_ != 0 && waiting != 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, waiting);
        }
        begin_ = 0;
        end_ = waiting;
        end_ += TARVOK_TRY(
            read_at_least(source_, std::span(buffer_.get() + waiting, capacity_ - waiting), count - waiting));
        return {};
    }

    ByteSource& source_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;  // the first character not yet taken
    std::size_t end_ = 0;    // the end of the characters read
};

// One record from either input. All four size characters are taken before
// they are decoded, and all 2N data characters before any of them, so
// characters cut short at the end are never reported as malformed.
template <class Input>
expected<std::optional<Frame>, FrameError> read_record(Input& input) {
    const auto size_digits = input.take(SIZE_DIGITS);
    if (!size_digits) {
        if (size_digits.error().is_eof()) {
            return std::optional<Frame>();  // 0 to 3 characters left: the records are over
        }
        return unexpected(FrameError(FrameError::FrameSizeUnexpectedIoError{size_digits.error()}));
    }
    const auto decoded_size = decode_hex_u16(std::span<const std::uint8_t, SIZE_DIGITS>(*size_digits, SIZE_DIGITS));
    if (!decoded_size) {
        return unexpected(FrameError(FrameError::FrameSizeInvalidHex{decoded_size.error()}));
    }
    const std::uint16_t frame_size = *decoded_size;

    const std::size_t digit_count = 2 * std::size_t{frame_size};
    const auto digits = input.take(digit_count);
    if (!digits) {
        if (digits.error().is_eof()) {
            return unexpected(FrameError(FrameError::FrameDataIncomplete{frame_size}));
        }
        return unexpected(FrameError(FrameError::FrameDataUnexpectedIoError{digits.error(), frame_size}));
    }
    Frame frame(frame_size);
    if (auto decoded = decode_hex(std::span(*digits, digit_count), frame); !decoded) {
        return unexpected(FrameError(FrameError::FrameDataInvalidHex{std::move(decoded).error()}));
    }
    return std::optional<Frame>(std::move(frame));
}

// Most update files hold records of one size: the first record and the
// file's size then tell the number of records, and the list is allocated
// once instead of growing step by step. Only address space is reserved; a
// guess that is too large costs no memory that is not used, and the cap
// keeps it bounded.
void reserve_for_file(FrameList& frames, std::optional<std::uint64_t> file_size, std::size_t first_frame) {
    constexpr std::uint64_t MOST_RESERVED = std::uint64_t{1} << 22;
    if (!file_size) {
        return;
    }
    const std::uint64_t estimate = *file_size / (SIZE_DIGITS + 2 * std::uint64_t{first_frame});
    frames.reserve(static_cast<std::size_t>(std::min(estimate, MOST_RESERVED)));
}

}  // namespace

expected<void, IoError> read_exact(ByteSource& source, std::span<std::uint8_t> buffer) {
    TARVOK_TRY(read_at_least(source, buffer, buffer.size()));
    return {};
}

expected<std::optional<Frame>, FrameError> read_frame(ByteSource& source) {
    DirectInput input(source);
    return read_record(input);
}

expected<FrameList, FrameError> read_frames(ByteSource&& source) {
    const CloseOnExit close_on_exit(source);
    BufferedInput input(source);
    FrameList frames;
    for (;;) {
        std::optional<Frame> frame = TARVOK_TRY(read_record(input));
        if (!frame) {
            return frames;
        }
        if (frames.empty()) {
            reserve_for_file(frames, source.size_hint(), frame->size());
        }
        frames.push_back(std::move(*frame));
    }
}

}  // namespace tarvok
