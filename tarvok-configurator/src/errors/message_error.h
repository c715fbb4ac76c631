#pragma once

#include <string>
#include <string_view>

#include "tarvok/link/chained_error.h"

namespace tarvok {

// The common part of an error that is one message with nothing beneath it.
// Each such error is a type of its own that names itself in its debug text.
class MessageError : public ChainedError {
public:
    [[nodiscard]] std::string message() const final { return message_; }
    [[nodiscard]] const ChainedError* cause() const final { return nullptr; }

protected:
    explicit MessageError(std::string message) : message_(std::move(message)) {}

    // `<type_name> { message: "<message>" }`.
    [[nodiscard]] std::string debug_text_of(std::string_view type_name) const {
        return std::string(type_name) + " { message: \"" + message_ + "\" }";
    }

private:
    std::string message_;
};

}  // namespace tarvok
