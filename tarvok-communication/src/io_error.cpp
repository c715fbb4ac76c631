/*
 * IoError keeps a kind, an OS code used only by the Os kind, and a text used by the other kinds.
 * The factories fill one of these, and os_code, message and debug_text read them back. For Os
 * errors the text comes from the platform's os_error_description when the error is formatted, not
 * when it is built.
 */
#include "tarvok/link/io_error.h"

#include <fmt/format.h>

namespace tarvok {

IoError IoError::from_os(int code) { return IoError(Kind::Os, code, {}); }

IoError IoError::unexpected_eof() {
    return IoError(Kind::UnexpectedEof, 0, "failed to fill whole buffer");
}

IoError IoError::timed_out() { return IoError(Kind::TimedOut, 0, "Operation timed out"); }

IoError IoError::other(std::string text) { return IoError(Kind::Other, 0, std::move(text)); }

// The other kinds store 0 as their code, but report no code at all.
std::optional<int> IoError::os_code() const {
    if (kind_ == Kind::Os) {
        return code_;
    }
    return std::nullopt;
}

std::string IoError::message() const {
    if (kind_ == Kind::Os) {
        // For example EIO gives "Input/output error (os error 5)" on Linux.
        return fmt::format("{} (os error {})", os_error_description(code_), code_);
    }
    return text_;
}

std::string IoError::debug_text() const {
    switch (kind_) {
        case Kind::Os:
            return fmt::format("Os {{ code: {}, message: \"{}\" }}", code_, os_error_description(code_));
        case Kind::UnexpectedEof:
            return fmt::format("Custom {{ kind: UnexpectedEof, error: \"{}\" }}", text_);
        case Kind::TimedOut:
            return fmt::format("Custom {{ kind: TimedOut, error: \"{}\" }}", text_);
        case Kind::Other:
            break;
    }
    // Other leaves the switch by break, so this return also ends every path.
    return fmt::format("Custom {{ kind: Other, error: \"{}\" }}", text_);
}

}  // namespace tarvok
