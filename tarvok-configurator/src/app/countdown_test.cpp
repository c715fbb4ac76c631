// The countdown worker against a real shared state, in real time.

#include "app/countdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "watchdog.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

TEST(Countdown, WritesTenDownToOneASecondApartThenEnds) {
    const Watchdog watchdog(90s, end_test_process("the countdown worker"));
    SharedStateHandle shared(SharedState{{}, "Initializing..."});
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([reference = shared]() mutable { run_countdown(std::move(reference)); });

    // Follow the status text until the worker has given its reference back.
    std::vector<std::string> seen;
    std::vector<std::chrono::steady_clock::duration> when;
    while (shared.use_count() > 1 && std::chrono::steady_clock::now() - start < 60s) {
        std::string text = read_shared(shared)->status;
        if (seen.empty() || seen.back() != text) {
            when.push_back(std::chrono::steady_clock::now() - start);
            seen.push_back(std::move(text));
        }
        std::this_thread::sleep_for(5ms);
    }
    const auto ended = std::chrono::steady_clock::now() - start;
    worker.join();

    std::vector<std::string> expected;
    for (int n = 10; n >= 1; --n) {
        expected.push_back("Countdown: " + std::to_string(n));
    }
    // The poll may see "Initializing..." before the first write.
    if (!seen.empty() && seen.front() == "Initializing...") {
        seen.erase(seen.begin());
        when.erase(when.begin());
    }
    EXPECT_EQ(seen, expected);
    // One second between the texts (the poll adds some jitter), and one more
    // second after the last before the worker ends.
    for (std::size_t i = 1; i < when.size(); ++i) {
        EXPECT_GE(when[i] - when[i - 1], 500ms) << i;
    }
    EXPECT_GE(ended, 9900ms);
    EXPECT_LT(ended, 40s);
    EXPECT_EQ(read_shared(shared)->status, "Countdown: 1");
}

}  // namespace
}  // namespace tarvok
