#pragma once

#include <string>

#include "tarvok/link/chained_error.h"

namespace tarvok {

// An error of the serial-port layer: a kind and a description text. The
// description is what reaches the user's log, so it says what went wrong.
class SerialPortError final : public ChainedError {
public:
    enum class Kind {
        NoDevice,      // the device is not there or cannot be reached
        InvalidInput,  // a setting or name that the port does not take
        Unknown,       // anything else the system reported
        Io,            // an input/output error while setting the port up
    };

    SerialPortError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::string& description() const { return description_; }

    [[nodiscard]] std::string message() const override { return description_; }
    [[nodiscard]] const ChainedError* cause() const override { return nullptr; }
    [[nodiscard]] std::string debug_text() const override;

    friend bool operator==(const SerialPortError& a, const SerialPortError& b) {
        return a.kind_ == b.kind_ && a.description_ == b.description_;
    }

private:
    Kind kind_;
    std::string description_;
};

}  // namespace tarvok
