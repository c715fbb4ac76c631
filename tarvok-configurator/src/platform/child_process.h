#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// The environment a child program is started with: "NAME=value" entries.
using Environment = std::vector<std::string>;

// This process's environment as it is now.
Environment current_environment();

// How a child program ended and what it wrote to its standard output.
struct ChildResult {
    std::optional<int> exit_status;  // present when the program exited
    std::optional<int> signal;       // present when a signal ended it
    std::string output;              // standard output, byte for byte
};

// The system's reason why a child program could not be started or waited
// for.
class ChildProcessError final : public ChainedError {
public:
    explicit ChildProcessError(std::error_code code) : code_(code) {}

    [[nodiscard]] std::error_code code() const { return code_; }
    friend bool operator==(const ChildProcessError& error, std::errc reason) { return error.code_ == reason; }

    // The system's text for the reason, as std::error_code gives it.
    [[nodiscard]] std::string message() const override { return code_.message(); }
    [[nodiscard]] const ChainedError* cause() const override { return nullptr; }
    [[nodiscard]] std::string debug_text() const override {
        return "ChildProcessError { code: " + std::to_string(code_.value()) + ", message: \"" + message() + "\" }";
    }

private:
    std::error_code code_;
};

// The executable file called `name` in the first folder of `search_path` (a
// colon-separated list, an empty entry meaning the current folder) that has
// one. A name with a slash in it is not looked up.
std::optional<std::filesystem::path> find_in_search_path(std::string_view name, std::string_view search_path);

// The same lookup in the program search path of the environment ("PATH";
// "/bin:/usr/bin" when it is unset).
std::optional<std::filesystem::path> find_on_path(std::string_view name);

// Starts `program` directly (no shell) with `arguments` after the program
// name, its standard input and error inherited, collects its standard output
// and waits until it ends. It gets `environment`, or this process's own when
// none is given. The error is the system's reason why it could not be
// started or waited for.
expected<ChildResult, ChildProcessError> run_program(const std::filesystem::path& program,
                                                     const std::vector<std::string>& arguments,
                                                     const std::optional<Environment>& environment = std::nullopt);

// Starts `program` the same way but does not wait for it: its end is
// collected in the background. Its standard output is inherited too.
expected<void, ChildProcessError> start_program(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const std::optional<Environment>& environment = std::nullopt);

// The value of `name` in `environment`, if it is there.
std::optional<std::string_view> environment_value(const Environment& environment, std::string_view name);

}  // namespace tarvok
