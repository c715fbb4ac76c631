#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// An error with an outermost message naming the failed step and the chain of
// causes beneath it. It owns the error it wraps.
class ContextError final : public ChainedError {
public:
    // `context` is the outermost message; `error` is the first cause and its
    // own causes follow.
    template <std::derived_from<ChainedError> E>
    static ContextError wrap(std::string context, E error) {
        return ContextError(std::move(context), std::make_unique<E>(std::move(error)));
    }
    // A message alone, without causes.
    static ContextError from_message(std::string message);
    // A plain error: its message is the outermost message, its own causes follow.
    template <std::derived_from<ChainedError> E>
    static ContextError from_error(E error) {
        return ContextError(std::nullopt, std::make_unique<E>(std::move(error)));
    }

    [[nodiscard]] std::string message() const override;
    [[nodiscard]] const ChainedError* cause() const override;
    [[nodiscard]] std::string debug_text() const override;

private:
    ContextError(std::optional<std::string> context, std::unique_ptr<ChainedError> inner)
        : context_(std::move(context)), inner_(std::move(inner)) {}

    std::optional<std::string> context_;  // none: the inner error stands for itself
    std::unique_ptr<ChainedError> inner_;    // none: a message alone
};

// `result` with its error, if any, wrapped in `context`: the failed step's
// name on top of the error that made it fail. The context text is copied
// only when there is an error.
template <typename T, std::derived_from<ChainedError> E>
expected<T, ContextError> with_context(expected<T, E>&& result, std::string_view context) {
    if (!result) {
        return unexpected(ContextError::wrap(std::string(context), std::move(result).error()));
    }
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

// The report of an error as the log shows it after "Error: ": the outermost
// message; then, when there are causes, an empty line, "Caused by:" and one
// entry per cause: indented four spaces when there is one cause, numbered
// from 0 in a right-aligned field of five characters followed by ": " when
// there are more. A cause's further lines are indented to its text (four or
// seven spaces). The report does not end with a line break.
std::string error_report(const ChainedError& error);

}  // namespace tarvok
