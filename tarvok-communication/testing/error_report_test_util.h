#pragma once

// Test helper: the text of an error report as the update worker shows it,
// with `context` as the outermost message and the chain of `error` beneath.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "tarvok/link/chained_error.h"

namespace tarvok::testing_util {

inline std::string error_report(const std::string& context, const ChainedError& error) {
    const std::vector<std::string> causes = chain_messages(error);
    std::string text = "Error: " + context + "\n\nCaused by:";
    for (std::size_t i = 0; i < causes.size(); ++i) {
        text += causes.size() == 1 ? fmt::format("\n    {}", causes[i])
                                   : fmt::format("\n    {}: {}", i, causes[i]);
    }
    return text;
}

}  // namespace tarvok::testing_util
