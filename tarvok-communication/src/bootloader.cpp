#include "bootloader.h"

#include <array>
#include <memory>
#include <utility>

#include "hex.h"

namespace tarvok {

namespace {

constexpr std::size_t kSizeDigits = 4;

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

// The frame length N of a record: its four size digits, big-endian.
expected<std::uint16_t, FrameError> decode_frame_size(std::span<const std::uint8_t, kSizeDigits> digits) {
    std::array<std::uint8_t, 2> size{};
    if (auto decoded = decode_hex(digits, size); !decoded) {
        return unexpected(FrameError(FrameError::FrameSizeInvalidHex{std::move(decoded).error()}));
    }
    return static_cast<std::uint16_t>((size[0] << 8) | size[1]);
}

// The N bytes of a record's data: 2N characters, all read before any is
// decoded, so data that is cut short is never reported as malformed.
expected<Frame, FrameError> read_frame_data(ByteSource& source, std::uint16_t frame_size) {
    const std::size_t digit_count = 2 * std::size_t{frame_size};
    const auto digits = std::make_unique_for_overwrite<std::uint8_t[]>(digit_count);
    if (auto read = read_exact(source, std::span(digits.get(), digit_count)); !read) {
        if (read.error().is_eof()) {
            return unexpected(FrameError(FrameError::FrameDataIncomplete{frame_size}));
        }
        return unexpected(
            FrameError(FrameError::FrameDataUnexpectedIoError{std::move(read).error(), frame_size}));
    }
    Frame frame(frame_size);
    if (auto decoded = decode_hex(std::span<const std::uint8_t>(digits.get(), digit_count), frame);
        !decoded) {
        return unexpected(FrameError(FrameError::FrameDataInvalidHex{std::move(decoded).error()}));
    }
    return frame;
}

}  // namespace

expected<void, IoError> read_exact(ByteSource& source, std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        auto read = source.read_some(buffer.subspan(filled));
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
    return {};
}

expected<std::optional<Frame>, FrameError> read_frame(ByteSource& source) {
    std::array<std::uint8_t, kSizeDigits> size_digits{};
    if (auto read = read_exact(source, size_digits); !read) {
        if (read.error().is_eof()) {
            return std::optional<Frame>();  // 0 to 3 characters left: the records are over
        }
        return unexpected(FrameError(FrameError::FrameSizeUnexpectedIoError{std::move(read).error()}));
    }
    const auto frame_size = decode_frame_size(size_digits);
    if (!frame_size) {
        return unexpected(frame_size.error());
    }
    auto frame = read_frame_data(source, *frame_size);
    if (!frame) {
        return unexpected(std::move(frame).error());
    }
    return std::optional<Frame>(std::move(*frame));
}

expected<FrameList, FrameError> read_frames(ByteSource&& source) {
    const CloseOnExit close_on_exit(source);
    FrameList frames;
    for (;;) {
        auto frame = read_frame(source);
        if (!frame) {
            return unexpected(std::move(frame).error());
        }
        if (!frame->has_value()) {
            return frames;
        }
        frames.push_back(std::move(**frame));
    }
}

}  // namespace tarvok
