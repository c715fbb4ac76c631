#pragma once

// What the simulated device's thread records for the test's thread (see
// sim_device.h), behind a mutex. Every change takes the lock and then wakes
// whoever waits on `changed`.

#include <termios.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim_device.h"

namespace tarvok {

struct SimRecord {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::uint8_t> received;
    std::vector<std::uint8_t> sent;
    std::vector<SimFrameRecord> frames;
    bool host_set_up = false;
    // The line settings that the host's set-up left, read when it was seen.
    std::optional<termios> host_settings;
    bool finished = false;
    std::string failure;

    // Appends bytes from the host; returns how many have been received in all.
    std::size_t add_received(std::span<const std::uint8_t> bytes);
    void add_sent(std::span<const std::uint8_t> bytes);
    void add_frame(const SimFrameRecord& frame);
    void set_host_set_up(const termios& settings);
    void set_finished();
    // Notes why the script did not go as written; the first reason stays.
    void fail(const std::string& text);
};

}  // namespace tarvok
