/*
 * LinkError holds one of three alternatives: TookTooLong, Io wrapping an IoError, or SerialPort
 * wrapping a SerialPortError. Each method visits the variant and either forwards to the wrapped
 * error or gives the fixed text of TookTooLong.
 */
#include "tarvok/link/link_error.h"

#include <fmt/format.h>

#include "overloaded.h"

namespace tarvok {

// For wrapped errors the message is the inner message unchanged, so a report shows the OS or port
// text directly.
std::string LinkError::message() const {
    return std::visit(Overloaded{
                          [](const TookTooLong&) -> std::string { return "Took too long!"; },
                          [](const Io& e) { return e.error.message(); },
                          [](const SerialPort& e) { return e.error.message(); },
                      },
                      value_);
}

// Only Io passes on an inner cause. TookTooLong and SerialPort end the chain, so a report stops at
// their message.
const ChainedError* LinkError::cause() const {
    return std::visit(Overloaded{
                          [](const TookTooLong&) -> const ChainedError* { return nullptr; },
                          [](const Io& e) -> const ChainedError* { return e.error.cause(); },
                          [](const SerialPort&) -> const ChainedError* { return nullptr; },
                      },
                      value_);
}

// The debug text wraps the inner debug text as Io(...) or SerialPort(...).
std::string LinkError::debug_text() const {
    return std::visit(
        Overloaded{
            [](const TookTooLong&) -> std::string { return "TookTooLong"; },
            [](const Io& e) { return fmt::format("Io({})", e.error.debug_text()); },
            [](const SerialPort& e) { return fmt::format("SerialPort({})", e.error.debug_text()); },
        },
        value_);
}

}  // namespace tarvok
