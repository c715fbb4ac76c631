#pragma once

#include <optional>
#include <string>

#include "tarvok/link/chained_error.h"

namespace tarvok {

// An input/output error. It serves the whole program: files, the serial
// port and the child processes of the platform layers all report with it.
//
// - An error that the operating system reported carries its error number;
//   its text is the system's description followed by " (os error N)".
// - The end of the input before an exact read was complete.
// - A fixed text of a layer above the system, such as "Operation timed out".
class IoError final : public ChainedError {
public:
    enum class Kind {
        Os,             // an operating-system error number
        UnexpectedEof,  // the input ended before the read was complete
        TimedOut,       // a wait for the device passed the port time-out
        Other,          // any other failure, with a text of its own
    };

    // errno on POSIX systems; on Windows the code of GetLastError().
    static IoError from_os(int code);
    static IoError unexpected_eof();
    static IoError timed_out();  // "Operation timed out"
    static IoError other(std::string text);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool is_eof() const { return kind_ == Kind::UnexpectedEof; }
    // A system call interrupted by a signal (EINTR), which the caller repeats.
    [[nodiscard]] bool is_interrupted() const;
    // The operating system's error number, for Kind::Os.
    [[nodiscard]] std::optional<int> os_code() const;

    [[nodiscard]] std::string message() const override;
    [[nodiscard]] const ChainedError* cause() const override { return nullptr; }
    [[nodiscard]] std::string debug_text() const override;

    friend bool operator==(const IoError& a, const IoError& b) {
        return a.kind_ == b.kind_ && a.code_ == b.code_ && a.text_ == b.text_;
    }

private:
    IoError(Kind kind, int code, std::string text)
        : kind_(kind), code_(code), text_(std::move(text)) {}

    Kind kind_;
    int code_ = 0;
    std::string text_;
};

// The system's own description of an operating-system error number.
std::string os_error_description(int code);

}  // namespace tarvok
