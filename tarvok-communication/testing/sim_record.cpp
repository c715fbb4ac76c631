/*
 * Each edit of the shared record goes through change(), which runs the edit under the mutex and
 * then wakes every thread waiting on `changed`. A waiting test thread therefore only ever sees
 * complete edits.
 */
#include "sim_record.h"

namespace tarvok {

namespace {

// Changes the record under its lock, then wakes the waiters.
template <typename Change>
void change(SimRecord& record, Change change_it) {
    {
        std::lock_guard lock(record.mutex);
        change_it();
    }
    // The notify comes after the lock is released, so woken waiters can take the mutex at once.
    record.changed.notify_all();
}

}  // namespace

std::size_t SimRecord::add_received(std::span<const std::uint8_t> bytes) {
    std::size_t total = 0;
    change(*this, [&] {
        received.insert(received.end(), bytes.begin(), bytes.end());
        // The total is read under the same lock as the append, so it counts every earlier call
        // too: 3 bytes and then 2 return 5.
        total = received.size();
    });
    return total;
}

void SimRecord::add_sent(std::span<const std::uint8_t> bytes) {
    change(*this, [&] { sent.insert(sent.end(), bytes.begin(), bytes.end()); });
}

void SimRecord::add_frame(const SimFrameRecord& frame) {
    change(*this, [&] { frames.push_back(frame); });
}

void SimRecord::set_host_set_up(const termios& settings) {
    change(*this, [&] {
        host_set_up = true;
        host_settings = settings;
    });
}

void SimRecord::set_finished() {
    change(*this, [&] { finished = true; });
}

void SimRecord::fail(const std::string& text) {
    change(*this, [&] {
        // Only the first failure is kept; later texts are dropped.
        if (failure.empty()) {
            failure = text;
        }
    });
}

}  // namespace tarvok
