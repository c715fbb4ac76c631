/*
 * Checks with_context and TARVOK_TRY together. with_context must pass a value, a move-only value
 * and a void success through unchanged, and put the step's name on top of an error. TARVOK_TRY
 * must return the first error from the enclosing function and skip what follows. The helpers
 * return either a fixed value or a timeout error on request.
 */
#include "tarvok/link/try.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "errors/context_error.h"
#include "tarvok/link/expected.h"
#include "tarvok/link/io_error.h"

namespace tarvok {
namespace {

expected<int, IoError> number_or_timeout(bool fails) {
    if (fails) {
        return unexpected(IoError::timed_out());
    }
    return 7;
}

// Move-only, so with_context and TARVOK_TRY must move the value out instead of copying it.
expected<std::unique_ptr<int>, IoError> owned_number() { return std::make_unique<int>(5); }

expected<void, IoError> step(bool fails) {
    if (fails) {
        return unexpected(IoError::timed_out());
    }
    return {};
}

TEST(WithContext, AnErrorGetsTheStepOnTop) {
    const auto result = with_context(number_or_timeout(true), "Waiting for response from target");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(error_report(result.error()), "Waiting for response from target\n\nCaused by:\n    Operation timed out");
}

TEST(WithContext, AValuePassesThrough) {
    const auto number = with_context(number_or_timeout(false), "Unused");
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(*number, 7);
    const auto owned = with_context(owned_number(), "Unused");
    ASSERT_TRUE(owned.has_value());
    EXPECT_EQ(**owned, 5);
    EXPECT_TRUE(with_context(step(false), "Unused").has_value());
    // On an error the outer message is the context alone, and the timeout becomes its cause.
    EXPECT_EQ(with_context(step(true), "Writing frame size").error().message(), "Writing frame size");
}

// Counts the steps after each TARVOK_TRY that were reached.
expected<int, ContextError> two_steps(bool first_fails, bool second_fails, int& reached) {
    const int number = TARVOK_TRY(with_context(number_or_timeout(first_fails), "First"));
    ++reached;
    TARVOK_TRY(with_context(step(second_fails), "Second"));
    ++reached;
    const std::unique_ptr<int> owned = TARVOK_TRY(with_context(owned_number(), "Third"));
    // When both steps succeed, 7 from the first step plus 5 from owned_number gives the 12
    // expected below.
    return number + *owned;
}

TEST(Try, ReturnsTheFirstErrorAndSkipsTheRest) {
    struct Case {
        const char* name;
        bool first_fails;
        bool second_fails;
        const char* message;  // nullptr: success
        int reached;
    };
    // A failing first step returns before any increment, so in the third case the second step's
    // failure is never reached.
    const Case cases[] = {
        {"both succeed", false, false, nullptr, 2},
        {"first fails", true, false, "First", 0},
        {"first fails, second would too", true, true, "First", 0},
        {"second fails", false, true, "Second", 1},
    };
    for (const Case& c : cases) {
        int reached = 0;
        const auto result = two_steps(c.first_fails, c.second_fails, reached);
        EXPECT_EQ(reached, c.reached) << c.name;
        if (c.message == nullptr) {
            ASSERT_TRUE(result.has_value()) << c.name;
            EXPECT_EQ(*result, 12) << c.name;
        } else {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(error_report(result.error()),
                      std::string(c.message) + "\n\nCaused by:\n    Operation timed out")
                << c.name;
        }
    }
}

}  // namespace
}  // namespace tarvok
