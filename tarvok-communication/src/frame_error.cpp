/*
 * Gives each kind of frame-reading failure three views: a one-line message, the error it wraps as
 * its cause, and a debug text showing its fields. FrameError keeps one of five alternatives in a
 * variant. message and cause each visit it with one handler per alternative, so a new alternative
 * needs a handler in both. Walking cause from link to link, as chain_messages does, lists the
 * frame message before the wrapped error's own.
 */
#include "tarvok/link/frame_error.h"

#include <fmt/format.h>

#include "overloaded.h"

namespace tarvok {

const char* kind_name(FrameError::Kind kind) {
    switch (kind) {
        case FrameError::Kind::FrameSizeUnexpectedIoError: return "FrameSizeUnexpectedIoError";
        case FrameError::Kind::FrameSizeInvalidHex: return "FrameSizeInvalidHex";
        case FrameError::Kind::FrameDataIncomplete: return "FrameDataIncomplete";
        case FrameError::Kind::FrameDataUnexpectedIoError: return "FrameDataUnexpectedIoError";
        case FrameError::Kind::FrameDataInvalidHex: return "FrameDataInvalidHex";
    }
    // This is reached only when kind holds a value outside the five listed above.
    return "FrameError";
}

std::string FrameError::message() const {
    // The hex kinds give no detail of the bad input here; that detail is in the wrapped error,
    // which is reached through cause.
    return std::visit(
        Overloaded{
            [](const FrameSizeUnexpectedIoError&) -> std::string {
                return "Encountered an unexpected io error while reading frame size";
            },
            [](const FrameSizeInvalidHex&) -> std::string { return "Failed to parse hex for frame size"; },
            [](const FrameDataIncomplete& e) {
                return fmt::format("Expected to read {} bytes of frame data, but was not able to",
                                   e.frame_size);
            },
            [](const FrameDataUnexpectedIoError& e) {
                return fmt::format("Encountered an unexpected io error while reading frame data ({} bytes)",
                                   e.expected_frame_size);
            },
            [](const FrameDataInvalidHex&) -> std::string { return "Failed to parse hex for frame data"; },
        },
        value_);
}

const ChainedError* FrameError::cause() const {
    // Only an incomplete frame wraps nothing, so a chain that starts there ends after one message.
    return std::visit(Overloaded{
                          [](const FrameSizeUnexpectedIoError& e) -> const ChainedError* { return &e.error; },
                          [](const FrameSizeInvalidHex& e) -> const ChainedError* { return &e.error; },
                          [](const FrameDataIncomplete&) -> const ChainedError* { return nullptr; },
                          [](const FrameDataUnexpectedIoError& e) -> const ChainedError* { return &e.source; },
                          [](const FrameDataInvalidHex& e) -> const ChainedError* { return &e.error; },
                      },
                      value_);
}

std::string FrameError::debug_text() const {
    const char* name = kind_name(kind());
    // The two specific handlers take priority over the generic one. The generic one covers the
    // three kinds that keep their cause in error, printing them as Name(inner).
    // FrameDataIncomplete with frame_size 12 prints "FrameDataIncomplete { frame_size: 12 }".
    return std::visit(Overloaded{
                          [name](const FrameDataIncomplete& e) {
                              return fmt::format("{} {{ frame_size: {} }}", name, e.frame_size);
                          },
                          [name](const FrameDataUnexpectedIoError& e) {
                              return fmt::format("{} {{ source: {}, expected_frame_size: {} }}", name,
                                                 e.source.debug_text(), e.expected_frame_size);
                          },
                          [name](const auto& e) { return fmt::format("{}({})", name, e.error.debug_text()); },
                      },
                      value_);
}

}  // namespace tarvok
