#pragma once

#include <cstdint>
#include <filesystem>

#include "tarvok/link/link_constants.h"
#include "shared/message_channel.h"
#include "shared/shared_state.h"

namespace tarvok {

// What the update worker is started with; the worker thread owns it.
struct UpdateJob {
    MessageSender sender;
    std::filesystem::path port;           // copy of the chosen entry's port path
    std::filesystem::path firmware_file;  // copy of the chosen update file
    SharedStateHandle shared;
    std::uint32_t baud_rate = BAUD_RATE;
};

}  // namespace tarvok
