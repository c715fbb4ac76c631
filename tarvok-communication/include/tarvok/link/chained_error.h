#pragma once

#include <string>
#include <vector>

namespace tarvok {

// One link of an error chain: an error value with its own one-line message
// and an optional cause beneath it. Every error type of the device link
// library and of the platform layers takes part in chains through this.
class ChainedError {
public:
    virtual ~ChainedError() = default;

    // The error's own text, without the text of its cause.
    [[nodiscard]] virtual std::string message() const = 0;
    // The next error in the chain, or nullptr.
    [[nodiscard]] virtual const ChainedError* cause() const = 0;
    // A developer's form that no screen shows.
    [[nodiscard]] virtual std::string debug_text() const = 0;

protected:
    ChainedError() = default;
    ChainedError(const ChainedError&) = default;
    ChainedError(ChainedError&&) = default;
    ChainedError& operator=(const ChainedError&) = default;
    ChainedError& operator=(ChainedError&&) = default;
};

// The messages of `error` and of every cause beneath it, outermost first.
std::vector<std::string> chain_messages(const ChainedError& error);

}  // namespace tarvok
