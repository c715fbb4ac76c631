/*
 * Checks the layout of error_report for a message alone, one cause and several causes, including
 * numbering past 9 and continuation lines. It uses the link library's error types and a local
 * MultiLine error that borrows its cause. It also checks that from_error makes a plain error its
 * own outermost message and that a moved ContextError keeps its chain.
 */
#include "errors/context_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tarvok/link/frame_error.h"
#include "tarvok/link/hex.h"
#include "tarvok/link/io_error.h"
#include "tarvok/link/link_error.h"
#include "tarvok/link/serial_port_error.h"

namespace tarvok {
namespace {

// An error whose message spans lines, with an optional cause.
class MultiLine final : public ChainedError {
public:
    // The cause is not owned: the tests keep it alive in a vector or a local for as long as the
    // error is used.
    MultiLine(std::string text, const ChainedError* next) : text_(std::move(text)), next_(next) {}
    [[nodiscard]] std::string message() const override { return text_; }
    [[nodiscard]] const ChainedError* cause() const override { return next_; }
    [[nodiscard]] std::string debug_text() const override { return "MultiLine"; }

private:
    std::string text_;
    const ChainedError* next_;
};

TEST(ErrorReport, MessageAloneHasNoCausesSection) {
    const auto error = ContextError::from_message("Target device responded with CRC Error!");
    EXPECT_EQ(error_report(error), "Target device responded with CRC Error!");
    EXPECT_EQ(error.cause(), nullptr);
}

TEST(ErrorReport, OneCauseIsIndentedFourSpaces) {
    const auto error = ContextError::wrap("Waiting for response from target", IoError::timed_out());
    EXPECT_EQ(error_report(error), "Waiting for response from target\n\nCaused by:\n    Operation timed out");
}

TEST(ErrorReport, TwoOrMoreCausesAreNumberedInAFieldOfFive) {
    // The HexError under the FrameError makes two causes, so both entries are numbered.
    const auto error = ContextError::wrap("Reading update file",
                                          FrameError(FrameError::FrameSizeInvalidHex{HexError('g', 2)}));
    EXPECT_EQ(error_report(error),
              "Reading update file\n\nCaused by:\n"
              "    0: Failed to parse hex for frame size\n"
              "    1: Invalid character 'g' at position 2");
}

TEST(ErrorReport, IndexOfTenStaysInTheField) {
    std::vector<std::unique_ptr<MultiLine>> chain;
    const ChainedError* next = nullptr;
    // Built innermost first: cause 10 has no cause and each later element points at the one
    // before. The last one made, cause 0, becomes outer's cause, giving eleven causes numbered 0
    // to 10.
    for (int i = 10; i >= 0; --i) {
        chain.push_back(std::make_unique<MultiLine>("cause " + std::to_string(i), next));
        next = chain.back().get();
    }
    const MultiLine outer("outer", next);
    const std::string report = error_report(outer);
    // Index 10 fills two of the five characters, so it has three spaces before it where 9 has
    // four.
    EXPECT_NE(report.find("\n    9: cause 9\n   10: cause 10"), std::string::npos) << report;
    // The report ends in the last cause's text, with no trailing line break.
    EXPECT_EQ(report.back(), '0');
}

TEST(ErrorReport, ContinuationLinesAreIndentedToTheCauseText) {
    EXPECT_EQ(
        error_report(ContextError::wrap("Opening \"/dev/x\"", MultiLine("first line\nsecond line", nullptr))),
        "Opening \"/dev/x\"\n\nCaused by:\n    first line\n    second line");

    const MultiLine inner("inner a\ninner b", nullptr);
    // With two causes the inner message's second line is indented seven spaces, the width of "
    // 1: ".
    EXPECT_EQ(error_report(ContextError::wrap("Outer", MultiLine("middle", &inner))),
              "Outer\n\nCaused by:\n    0: middle\n    1: inner a\n       inner b");
}

TEST(ErrorReport, PlainIoErrorIsItsOwnOutermostMessage) {
    const auto error = ContextError::from_error(IoError::from_os(EIO));
    // The IoError has no cause, so no "Caused by" section follows.
    EXPECT_EQ(error_report(error), "Input/output error (os error 5)");
}

TEST(ErrorReport, LinkErrorCausesFollowTheContext) {
    EXPECT_EQ(error_report(ContextError::wrap("Reading status byte, after header was received",
                                              LinkError(LinkError::TookTooLong{}))),
              "Reading status byte, after header was received\n\nCaused by:\n    Took too long!");
    EXPECT_EQ(error_report(ContextError::wrap("Reading status byte, after header was received",
                                              LinkError(IoError::timed_out()))),
              "Reading status byte, after header was received\n\nCaused by:\n    Operation timed out");
    EXPECT_EQ(error_report(ContextError::wrap(
                  "Opening \"/dev/ttyUSB0\"",
                  SerialPortError(SerialPortError::Kind::NoDevice, "No such file or directory"))),
              "Opening \"/dev/ttyUSB0\"\n\nCaused by:\n    No such file or directory");
}

TEST(ContextError, MovedErrorKeepsItsChain) {
    auto error = ContextError::wrap("Writing frame data", IoError::from_os(EPIPE));
    // The move transfers the owned IoError, so the moved-to error still gives both messages.
    const ContextError moved = std::move(error);
    EXPECT_EQ(chain_messages(moved),
              (std::vector<std::string>{"Writing frame data", "Broken pipe (os error 32)"}));
}

}  // namespace
}  // namespace tarvok
