#pragma once

#include <chrono>

#include "shared/shared_state.h"

namespace tarvok {

// The number the countdown starts from and the pause after each step.
inline constexpr int COUNTDOWN_START = 10;
inline constexpr std::chrono::seconds COUNTDOWN_STEP{1};

// The countdown worker's body: writes "Countdown: 10" down to "Countdown: 1"
// into the status text, one second apart, and ends one second after the last.
void run_countdown(SharedStateHandle shared);

}  // namespace tarvok
