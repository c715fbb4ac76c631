#pragma once

#include <chrono>
#include <thread>

namespace tarvok {

// Waits, with a generous bound, until `done` holds; false when it did not
// within `bound`.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tarvok
