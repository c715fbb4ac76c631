/*
 * Implements ContextError's ChainedError queries, which depend on whether a context message is
 * present, and formats the multi-line report from chain_messages. With a context, the context is
 * the message and the wrapped error is the first cause. Without one, the wrapped error stands for
 * itself.
 */
#include "errors/context_error.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace tarvok {

namespace {

// Appends `text`, putting `indent` in front of each of its lines but the first.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // Each pass copies one line without its break, and an npos length takes the rest. For
        // example, "a\nb" with a four-space indent appends "a", a line break, four spaces and "b".
        out.append(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return;
        }
        out += '\n';
        out.append(indent);
        start = end + 1;
    }
}

}  // namespace

ContextError ContextError::from_message(std::string message) {
    return ContextError(std::move(message), nullptr);
}

std::string ContextError::message() const {
    if (context_) {
        return *context_;
    }
    // Without a context the factories always set inner_, since from_error wraps an error.
    return inner_->message();
}

const ChainedError* ContextError::cause() const {
    if (context_) {
        return inner_.get();
    }
    return inner_->cause();
}

std::string ContextError::debug_text() const {
    if (!context_) {
        return inner_->debug_text();
    }
    if (!inner_) {
        return fmt::format("\"{}\"", *context_);
    }
    return fmt::format("Error {{ context: \"{}\", source: {} }}", *context_, inner_->debug_text());
}

std::string error_report(const ChainedError& error) {
    const std::vector<std::string> messages = chain_messages(error);
    std::string report = messages.front();
    const std::size_t causes = messages.size() - 1;
    if (causes == 0) {
        return report;
    }
    report += "\n\nCaused by:";
    for (std::size_t i = 0; i < causes; ++i) {
        report += '\n';
        if (causes == 1) {
            report += "    ";
            append_indented(report, messages[i + 1], "    ");
        } else {
            // The index is right-aligned in five characters: 0 gives "    0: " and 10 gives "
            // 10: ". The seven-space continuation indent matches this prefix's width.
            report += fmt::format("{:>5}: ", i);
            append_indented(report, messages[i + 1], "       ");
        }
    }
    return report;
}

}  // namespace tarvok
