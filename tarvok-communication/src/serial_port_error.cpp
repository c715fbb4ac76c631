/*
 * Formats a SerialPortError as debug text naming its kind and quoting its description, using a
 * kind-name lookup kept private to this file.
 */
#include "tarvok/link/serial_port_error.h"

#include <fmt/format.h>

namespace tarvok {

namespace {
const char* kind_name(SerialPortError::Kind kind) {
    switch (kind) {
        case SerialPortError::Kind::NoDevice: return "NoDevice";
        case SerialPortError::Kind::InvalidInput: return "InvalidInput";
        case SerialPortError::Kind::Unknown: return "Unknown";
        case SerialPortError::Kind::Io: return "Io";
    }
    // Reached only for a kind value outside the four listed enumerators.
    return "Unknown";
}
}  // namespace

std::string SerialPortError::debug_text() const {
    return fmt::format("Error {{ kind: {}, description: \"{}\" }}", kind_name(kind_), description_);
}

}  // namespace tarvok
