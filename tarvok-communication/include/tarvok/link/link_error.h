#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/io_error.h"
#include "tarvok/link/serial_port_error.h"

namespace tarvok {

// The error of the device link's waits. The order of the variants fixes
// their numbering (kind() and variant().index()).
class LinkError final : public ChainedError {
public:
    // A wait for device data passed its deadline: "Took too long!".
    struct TookTooLong {};
    // An input/output error; shown as the I/O error itself.
    struct Io {
        IoError error;
    };
    // An error of the serial-port layer; shown as its description.
    struct SerialPort {
        SerialPortError error;
    };

    enum class Kind : std::uint8_t { TookTooLong = 0, Io = 1, SerialPort = 2 };

    using Variant = std::variant<TookTooLong, Io, SerialPort>;

    // Implicit, so that `return LinkError::TookTooLong{};` works.
    LinkError(TookTooLong value) : value_(value) {}
    LinkError(Io value) : value_(std::move(value)) {}
    LinkError(SerialPort value) : value_(std::move(value)) {}
    LinkError(IoError error) : value_(Io{std::move(error)}) {}
    LinkError(SerialPortError error) : value_(SerialPort{std::move(error)}) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value_.index()); }
    [[nodiscard]] const Variant& variant() const { return value_; }
    template <typename T>
    [[nodiscard]] const T* get_if() const {
        return std::get_if<T>(&value_);
    }

    // "Took too long!", or the wrapped error's own message.
    [[nodiscard]] std::string message() const override;
    // None for TookTooLong and SerialPort; for Io the I/O error's own cause
    // (the I/O error itself is not repeated as a cause).
    [[nodiscard]] const ChainedError* cause() const override;
    // TookTooLong, Io(<I/O debug text>), SerialPort(<library debug text>).
    [[nodiscard]] std::string debug_text() const override;

private:
    Variant value_;
};

}  // namespace tarvok
