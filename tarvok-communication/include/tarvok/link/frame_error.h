#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/hex.h"
#include "tarvok/link/io_error.h"

namespace tarvok {

// The error of the update file reader. The order of the variants fixes
// their numbering, 0 to 4 (kind() and variant().index()).
class FrameError final : public ChainedError {
public:
    // Reading the four size characters failed other than by the end of file.
    struct FrameSizeUnexpectedIoError {
        IoError error;
    };
    // A size character is not a hexadecimal digit (position 0 to 3).
    struct FrameSizeInvalidHex {
        HexError error;
    };
    // The file ended before all 2N data characters were read; N in bytes.
    struct FrameDataIncomplete {
        std::uint16_t frame_size;
    };
    // Reading the data characters failed other than by the end of file.
    struct FrameDataUnexpectedIoError {
        IoError source;
        std::uint16_t expected_frame_size;
    };
    // A data character is not a hexadecimal digit (position 0 to 2N - 1).
    struct FrameDataInvalidHex {
        HexError error;
    };

    enum class Kind : std::uint8_t {
        FrameSizeUnexpectedIoError = 0,
        FrameSizeInvalidHex = 1,
        FrameDataIncomplete = 2,
        FrameDataUnexpectedIoError = 3,
        FrameDataInvalidHex = 4,
    };

    using Variant = std::variant<FrameSizeUnexpectedIoError, FrameSizeInvalidHex, FrameDataIncomplete,
                                 FrameDataUnexpectedIoError, FrameDataInvalidHex>;

    // Implicit, so that `return FrameError::FrameDataIncomplete{n};` works.
    FrameError(FrameSizeUnexpectedIoError value) : value_(std::move(value)) {}
    FrameError(FrameSizeInvalidHex value) : value_(std::move(value)) {}
    FrameError(FrameDataIncomplete value) : value_(value) {}
    FrameError(FrameDataUnexpectedIoError value) : value_(std::move(value)) {}
    FrameError(FrameDataInvalidHex value) : value_(std::move(value)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
    [[nodiscard]] const Variant& variant() const { return value_; }
    // The variant's payload, or nullptr when the error is another variant.
    template <typename T>
    [[nodiscard]] const T* get_if() const {
        return std::get_if<T>(&value_);
    }

    // The error's own one-line text, without its cause.
    [[nodiscard]] std::string message() const override;
    // The hex error (variants 1 and 4), the I/O error (0 and 3), or nullptr.
    [[nodiscard]] const ChainedError* cause() const override;
    // FrameSizeInvalidHex(InvalidHexCharacter { c: 'g', index: 2 }),
    // FrameDataIncomplete { frame_size: 2 },
    // FrameDataUnexpectedIoError { source: Os { .. }, expected_frame_size: 3 }, ...
    [[nodiscard]] std::string debug_text() const override;

private:
    Variant value_;
};

// The variant's name, e.g. "FrameDataIncomplete".
const char* kind_name(FrameError::Kind kind);

}  // namespace tarvok
