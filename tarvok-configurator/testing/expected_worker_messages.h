#pragma once

// The update worker's messages as the tests expect them, text for text.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/worker_message.h"

namespace tarvok::worker_texts {

inline const WorkerMessage VALID = Note{"Update seems valid."};
inline const WorkerMessage NO_ACTIVITY =
    Warning{"Didn't see any activity! Attempting update anyway (assuming bootloader is already waiting)..."};
inline const WorkerMessage BOOTLOADER = Note{"TARvok Bootloader is active. Announcing and starting update..."};
inline const WorkerMessage APP = Note{"TARvok App is likely running. Entering bootloader..."};
inline const WorkerMessage TRANSFERRING = Note{"Transferring..."};
inline const WorkerMessage BAR_REMOVED = ProgressUpdate{std::nullopt};
inline const WorkerMessage SUCCESS = Note{"Updated successfully!"};

inline WorkerMessage opened(std::string_view port) {
    return Note{"Opened \"" + std::string(port) + "\". Checking device state..."};
}
// The bar after `sent` of `total` bytes on the line.
inline WorkerMessage progress(std::uint64_t sent, std::uint64_t total) {
    return ProgressUpdate{Progress{static_cast<float>(sent) / static_cast<float>(total),
                                   "Transferred " + std::to_string(sent * 100 / total) + "%"}};
}
inline WorkerMessage failure(const std::string& report) { return Warning{"Error: " + report}; }
// The report of an error with one cause.
inline WorkerMessage failure(const std::string& context, const std::string& cause) {
    return failure(context + "\n\nCaused by:\n    " + cause);
}

}  // namespace tarvok::worker_texts
