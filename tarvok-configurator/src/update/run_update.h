#pragma once

#include <chrono>

#include "shared/update_job.h"

namespace tarvok {

// The read and write time-out of the opened port.
inline constexpr std::chrono::milliseconds PORT_TIMEOUT{3000};

// How often a running device application is asked to enter its bootloader
// before the update gives up on it. Each request is followed by a fresh
// detection attempt; an application that still answers after the last one
// fails the update instead of keeping the worker busy for ever.
inline constexpr unsigned MAX_ENTER_BOOTLOADER_REQUESTS = 5;

// The body of the firmware update thread: reads and checks the update file,
// opens the port, gets the device's bootloader ready and sends the frames,
// reporting through the shared status text and the job's message channel.
void run_update(UpdateJob job);

}  // namespace tarvok
