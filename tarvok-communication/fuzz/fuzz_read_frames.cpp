// libFuzzer target for the update file reader. Besides never crashing, the
// reader must never misreport: every outcome is checked against a plain,
// independent model of the file format.
//
// Input: one mode byte, two bytes of a failure offset (little-endian), then
// the file text. Mode bits 0-3: most bytes per read minus 1 (short reads);
// bit 4: every read is first interrupted once (EINTR, which must be
// invisible); bit 5: the read that reaches the failure offset (capped at the
// text's length) fails with EIO instead of delivering data or the end.
// Inputs shorter than three bytes are file text with the default mode.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarvok/link/bootloader.h"
#include "tarvok/link/chained_error.h"

namespace {

using tarvok::ByteSource;
using tarvok::expected;
using tarvok::Frame;
using tarvok::FrameError;
using tarvok::FrameList;
using tarvok::IoError;
using tarvok::unexpected;

// Reports a mismatch between the reader and the model on stderr and aborts, which libFuzzer
// records as a crash together with the input that caused it.
[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "MISREPORT: %s %s\n", what, detail.c_str());
    std::abort();
}

// Checks `condition`; on failure prints it with `detail` and aborts.
#define CHECK(condition, detail)                    \
    do {                                            \
        if (!(condition)) fail(#condition, detail); \
    } while (0)

// The decoded test setup; MemorySource and model read the same fields, so both see the same short
// reads, interruptions and failure point.
struct Mode {
    std::size_t max_chunk = 1u << 20;
    bool interrupt = false;
    std::optional<std::size_t> fail_at;
};

// Serves the fuzz text through ByteSource and checks that the reader keeps the interface's rules:
// no read after close or after a hard failure, and no empty buffer.
class MemorySource final : public ByteSource {
public:
    MemorySource(std::span<const std::uint8_t> text, Mode mode) : text_(text), mode_(mode) {}

    expected<std::size_t, IoError> read_some(std::span<std::uint8_t> buffer) override {
        CHECK(closes == 0, "read after close");
        CHECK(!failed_, "read after a hard failure");
        CHECK(!buffer.empty(), "read of nothing");
        // With interrupt set, calls alternate: one fails with EINTR, the next does the real work
        // and clears the flag, so each delivering read and the EIO one come after exactly one
        // EINTR.
        if (mode_.interrupt && !interrupted_) {
            interrupted_ = true;
            return unexpected(IoError::from_os(EINTR));
        }
        interrupted_ = false;
        // Bytes at or past fail_at are never delivered; the read that starts at that point fails
        // instead of reporting the end.
        const std::size_t end = mode_.fail_at ? *mode_.fail_at : text_.size();
        if (position_ == end && mode_.fail_at) {
            failed_ = true;
            return unexpected(IoError::from_os(EIO));
        }
        // Never 0 while fail_at is set, as that case returned above; 0 only at the end of the
        // text, which the reader sees as the end of input. Example: 10 bytes left and max_chunk 4
        // give 4.
        std::size_t count = std::min({buffer.size(), mode_.max_chunk, end - position_});
        for (std::size_t i = 0; i < count; ++i) buffer[i] = text_[position_ + i];
        position_ += count;
        return count;
    }
    void close() override { ++closes; }

    int closes = 0;

private:
    std::span<const std::uint8_t> text_;
    Mode mode_;
    std::size_t position_ = 0;
    bool interrupted_ = false;
    bool failed_ = false;
};

// ---------------------------------------------------------------------------
// The model: what the reader must report for a text.

enum class Outcome { Frames, SizeIo, SizeHex, DataIncomplete, DataIo, DataHex };

// What the reader must report: frames only for Frames, frame_size for DataIncomplete and DataIo,
// character and index (offset within the field) for the two hex outcomes.
struct Expected {
    Outcome outcome = Outcome::Frames;
    FrameList frames;
    std::size_t frame_size = 0;
    std::uint8_t character = 0;
    std::size_t index = 0;
};

int digit_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The first non-digit among text[from, from + count), as (position, byte).
std::optional<std::size_t> first_non_digit(std::span<const std::uint8_t> text, std::size_t from,
                                           std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (digit_value(text[from + i]) < 0) return i;
    }
    return std::nullopt;
}

// Decodes the text record by record in the simplest way, with the whole text in hand and no
// further than a failure point allows, so chunking and EINTR cannot change the expected result.
Expected model(std::span<const std::uint8_t> text, const Mode& mode) {
    Expected result;
    const std::size_t available = mode.fail_at ? *mode.fail_at : text.size();
    std::size_t pos = 0;
    for (;;) {
        // Size field.
        if (pos + 4 > available) {
            // With a failure point, the source's next read reaches it and fails with EIO instead
            // of ending cleanly, so even 0 to 3 characters left count as a size read error.
            if (mode.fail_at) {
                result.outcome = Outcome::SizeIo;
            }
            return result;  // fewer than four characters: the end of the records
        }
        if (auto bad = first_non_digit(text, pos, 4)) {
            // The index is the offset in the size field: for the field 00g1 it is 2, with
            // character g.
            result = Expected{Outcome::SizeHex, {}, 0, text[pos + *bad], *bad};
            return result;
        }
        std::size_t n = 0;
        // Big-endian: the digits 0, 1, 0, a give 0x010a = 266 bytes, which need 532 data
        // characters.
        for (std::size_t i = 0; i < 4; ++i) n = n * 16 + static_cast<std::size_t>(digit_value(text[pos + i]));
        pos += 4;
        // Data field.
        if (pos + 2 * n > available) {
            // Too few data characters: a clean end is DataIncomplete, a failure point DataIo, both
            // with the record's size.
            result = Expected{mode.fail_at ? Outcome::DataIo : Outcome::DataIncomplete, {}, n, 0, 0};
            return result;
        }
        if (auto bad = first_non_digit(text, pos, 2 * n)) {
            result = Expected{Outcome::DataHex, {}, 0, text[pos + *bad], *bad};
            return result;
        }
        Frame frame;
        for (std::size_t i = 0; i < n; ++i) {
            frame.push_back(static_cast<std::uint8_t>(digit_value(text[pos + 2 * i]) * 16 +
                                                      digit_value(text[pos + 2 * i + 1])));
        }
        result.frames.push_back(std::move(frame));
        pos += 2 * n;
    }
}

// The character as error texts show it, written independently of the
// library: a code point, escaped or not, in UTF-8.
std::string shown(std::uint8_t c) {
    std::string named;
    switch (c) {
        case 0: named = "\\0"; break;
        case 9: named = "\\t"; break;
        case 10: named = "\\n"; break;
        case 13: named = "\\r"; break;
        case 39: named = "\\'"; break;
        case 92: named = "\\\\"; break;
        default: break;
    }
    if (!named.empty()) return "'" + named + "'";
    const bool printable = (c >= 32 && c < 127) || (c > 160 && c != 173);
    if (!printable) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\u{%x}", c);
        return std::string("'") + hex + "'";
    }
    std::string utf8;
    if (c < 128) {
        utf8 += static_cast<char>(c);
    } else {
        // Two-byte UTF-8 of code point c: 233 gives 0xC0 + 3 = 0xC3 and 0x80 + 41 = 0xA9.
        utf8 += static_cast<char>(0xC0 + c / 64);
        utf8 += static_cast<char>(0x80 + c % 64);
    }
    return "'" + utf8 + "'";
}

// For character g at index 2: Invalid character 'g' at position 2.
std::string hex_cause(const Expected& e) {
    return "Invalid character " + shown(e.character) + " at position " + std::to_string(e.index);
}

// Aborts unless the error's kind, its payload where it has one, and its chain of messages,
// outermost first, match what the model expects.
void check_error(const FrameError& error, const Expected& e) {
    const std::vector<std::string> chain = tarvok::chain_messages(error);
    (void)error.debug_text();
    const std::string eio = IoError::from_os(EIO).message();
    switch (e.outcome) {
        case Outcome::Frames: fail("an error for a valid text", error.debug_text());
        case Outcome::SizeIo:
            CHECK(error.kind() == FrameError::Kind::FrameSizeUnexpectedIoError, error.debug_text());
            CHECK(chain.size() == 2 &&
                      chain[0] == "Encountered an unexpected io error while reading frame size" &&
                      chain[1] == eio,
                  error.debug_text());
            return;
        case Outcome::SizeHex:
            CHECK(error.kind() == FrameError::Kind::FrameSizeInvalidHex, error.debug_text());
            CHECK(chain.size() == 2 && chain[0] == "Failed to parse hex for frame size" &&
                      chain[1] == hex_cause(e),
                  error.debug_text());
            return;
        case Outcome::DataIncomplete:
            CHECK(error.kind() == FrameError::Kind::FrameDataIncomplete, error.debug_text());
            CHECK(error.get_if<FrameError::FrameDataIncomplete>()->frame_size == e.frame_size,
                  error.debug_text());
            CHECK(chain.size() == 1 && chain[0] == "Expected to read " + std::to_string(e.frame_size) +
                                                       " bytes of frame data, but was not able to",
                  error.debug_text());
            return;
        case Outcome::DataIo:
            CHECK(error.kind() == FrameError::Kind::FrameDataUnexpectedIoError, error.debug_text());
            CHECK(error.get_if<FrameError::FrameDataUnexpectedIoError>()->expected_frame_size == e.frame_size,
                  error.debug_text());
            CHECK(chain.size() == 2 &&
                      chain[0] == "Encountered an unexpected io error while reading frame data (" +
                                      std::to_string(e.frame_size) + " bytes)" &&
                      chain[1] == eio,
                  error.debug_text());
            return;
        case Outcome::DataHex:
            CHECK(error.kind() == FrameError::Kind::FrameDataInvalidHex, error.debug_text());
            CHECK(chain.size() == 2 && chain[0] == "Failed to parse hex for frame data" &&
                      chain[1] == hex_cause(e),
                  error.debug_text());
            return;
    }
}

}  // namespace

// libFuzzer entry: decodes the mode from the first three bytes, runs read_frames over the rest,
// then compares its outcome with the model's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Mode mode;
    std::span<const std::uint8_t> text(data, size);
    if (size >= 3) {
        const std::uint8_t bits = data[0];
        text = text.subspan(3);
        // Low bits 0x03 give 4 bytes per read; 0x0F keeps the default.
        if ((bits & 0x0F) != 0x0F) mode.max_chunk = (bits & 0x0F) + 1u;
        mode.interrupt = (bits & 0x10) != 0;
        if ((bits & 0x20) != 0) {
            // Little-endian: data[1] = 0x10 and data[2] = 0x01 give 272, reduced to the text's
            // length when that is shorter, so the failure point lies inside the text or at its
            // end.
            mode.fail_at = std::min<std::size_t>(data[1] | (std::size_t{data[2]} << 8), text.size());
        }
    }

    MemorySource source(text, mode);
    const auto result = tarvok::read_frames(std::move(source));
    // read_frames takes an rvalue reference, so source still names the same object here and its
    // close count can be read.
    CHECK(source.closes == 1, "the source must be closed exactly once");

    const Expected e = model(text, mode);
    if (result) {
        CHECK(e.outcome == Outcome::Frames, "success for a text the model refuses");
        CHECK(*result == e.frames, "frames differ from the model");
    } else {
        check_error(result.error(), e);
    }
    return 0;
}
