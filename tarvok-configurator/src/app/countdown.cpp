// The test countdown worker.

#include "app/countdown.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

namespace tarvok {

void run_countdown(SharedStateHandle shared) {
    for (std::int32_t n = COUNTDOWN_START; n > 0; --n) {
        // Built before the lock, which is held only for the swap.
        std::string text = fmt::format("Countdown: {}", n);
        {
            const SharedWriteAccess state = write_shared(shared);
            state->status = std::move(text);
        }
        std::this_thread::sleep_for(COUNTDOWN_STEP);
    }
    release_shared(std::move(shared));
}

}  // namespace tarvok
