/*
 * Plays a SimScript against the host over a PtyLine. The constructor rejects a script with a
 * problem, opens the line and starts a thread in which Runner runs the steps, marks the record
 * finished and keeps pumping so later host bytes are still recorded. Results go into a shared
 * SimRecord: accessors copy under its mutex and the waits use its condition variable. stop_thread
 * wakes the line through stop and joins; hang_up and wait_for_host_close act on the line only
 * after the thread has ended.
 */
#include "sim_device.h"

#include <sys/prctl.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "tarvok/link/link_constants.h"
#include "overloaded.h"
#include "pty_line.h"
#include "sim_record.h"

namespace tarvok {

namespace {

// Lowercase two-digit hex separated by spaces: {0x0a, 0xff} gives "0a ff", an empty span "".
std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += fmt::format("{}{:02x}", text.empty() ? "" : " ", byte);
    }
    return text;
}

// The device thread: runs the script's steps over the line.
class Runner {
public:
    Runner(PtyLine& line, const SimOptions& options, SimRecord& record)
        : line_(line), options_(options), record_(record) {}

    // The record is marked finished whether the steps succeeded, failed or never started; the pump
    // loop ends only when the line stops, since after a hang-up pump waits on the eventfd alone.
    void run(const SimScript& script) {
        if (options_.timing == SimTiming::LineRate) {
            // Wake up on time for each byte: the default 50 us timer slack
            // would be a third of a byte time.
            prctl(PR_SET_TIMERSLACK, 1UL);
        }
        // With the option off, the steps begin at once without checking the host's settings.
        if (!options_.wait_for_host_setup || line_.wait_for_host_setup()) {
            run_steps(script.steps());
        }
        record_.set_finished();
        // Keep recording until the device is stopped.
        while (line_.pump()) {
        }
    }

private:
    bool run_steps(const std::vector<SimStep>& steps) {
        for (const SimStep& step : steps) {
            if (!run_step(step)) {
                return false;
            }
        }
        return true;
    }

    // Each alternative returns whether the script may go on; false ends run_steps at that step.
    bool run_step(const SimStep& step) {
        return std::visit(
            Overloaded{
                [&](const sim_step::Send& send_step) { return line_.send(send_step.bytes); },
                [&](const sim_step::SendThenInject& inject) {
                    return line_.send_then_inject(inject.bytes, inject.injected, options_.host_settle);
                },
                [&](const sim_step::SendThenHangUp& hang_up_step) {
                    // Its result is not needed: this step always ends the script.
                    line_.send_then_hang_up(hang_up_step.bytes, options_.host_settle);
                    return false;  // nothing more can happen on this line
                },
                [&](const sim_step::Pause& pause) {
                    return line_.sleep_until(SimClock::now() + pause.duration);
                },
                [&](const sim_step::Receive& receive) {
                    std::vector<LineArrival> ignored;
                    return line_.take(receive.count, ignored);
                },
                [&](const sim_step::ExpectCommand& command) { return expect_command(command.command); },
                [&](const sim_step::AnswerFrames& frames) { return answer_frames(frames); },
                [&](const sim_step::HangUp& hang_up) {
                    line_.hang_up(hang_up.after_total_bytes);
                    return false;  // nothing more can happen on this line
                },
                [&](const sim_step::RepeatForever& repeat) {
                    // Ends only when a step returns false; with an empty body, pump waits for host
                    // data or a stop between rounds instead of spinning.
                    for (;;) {
                        if (!run_steps(*repeat.body)) {
                            return false;
                        }
                        if (repeat.body->empty() && !line_.pump()) {
                            return false;
                        }
                    }
                },
            },
            step.action);
    }

    // Waits until HEADER.size() + 1 bytes have arrived and compares them with the header followed
    // by `command`; a mismatch is recorded with both in hex.
    bool expect_command(std::uint8_t command) {
        std::vector<std::uint8_t> bytes;
        if (!line_.take_bytes(HEADER.size() + 1, bytes)) {
            return false;
        }
        std::vector<std::uint8_t> wanted(HEADER.begin(), HEADER.end());
        wanted.push_back(command);
        if (bytes != wanted) {
            record_.fail(fmt::format("expected the command {}, received {}", hex_bytes(wanted), hex_bytes(bytes)));
            return false;
        }
        return true;
    }

    // The listed replies are used in order, then `then` for every further frame; with no `then`,
    // nullptr ends answer_frames after the list.
    static const SimReply* reply_for(const sim_step::AnswerFrames& step, std::size_t index) {
        if (index < step.replies.size()) {
            return &step.replies[index];
        }
        return step.then ? &*step.then : nullptr;
    }

    // The script builder has made sure that an early reply follows a frame
    // with a normal reply and has a reply byte (SimScript::problem()).
    bool answer_frames(const sim_step::AnswerFrames& step) {
        // The time the early reply was injected while answering the previous frame, carried to the
        // early frame's record.
        std::optional<SimClock::time_point> early_written;
        for (std::size_t index = 0;; ++index) {
            const SimReply* reply = reply_for(step, index);
            if (reply == nullptr) {
                return true;
            }
            SimFrameRecord record;
            if (!take_frame(record)) {
                return false;
            }
            // This frame's reply already went out with the previous frame's, so it is only
            // recorded.
            if (reply->early) {
                // Its answer went out while the host was still writing it.
                record.reply = reply->code;
                record.reply_written = early_written;
                record_.add_frame(record);
                continue;
            }
            // When the next frame's reply is early, this reply goes out through send_then_inject
            // so that the early reply sits in the host's input before its next write passes.
            const SimReply* next = reply_for(step, index + 1);
            const bool next_early = next != nullptr && next->early;
            // No code: the frame is recorded with no reply.
            if (!reply->code) {
                record_.add_frame(record);
                continue;
            }
            // Realistic timing waits for the whole frame to cross the wire plus reply_margin: a
            // 4-byte body takes 2 + 4 + 1 = 7 byte times after the first byte was read. LineRate
            // instead starts the reply at record.complete.
            if (options_.timing == SimTiming::Realistic &&
                !line_.sleep_until(record.first_byte_read + sim_wire_time(2 + record.length + 1) +
                                   options_.reply_margin)) {
                return false;
            }
            const std::uint8_t code = *reply->code;
            SimClock::time_point written{};
            bool sent_ok = false;
            if (next_early) {
                const std::uint8_t early = *next->code;
                SimClock::time_point early_at{};
                sent_ok = line_.send_then_inject(std::span(&code, 1), std::span(&early, 1), options_.host_settle,
                                                 &written, &early_at, record.complete);
                early_written = early_at;
            } else {
                sent_ok = line_.send(std::span(&code, 1), &written, record.complete);
            }
            if (!sent_ok) {
                return false;
            }
            record.reply = code;
            record.reply_written = written;
            record_.add_frame(record);
        }
    }

    // Takes a frame as soon as its bytes were read; the reply is timed by
    // `record.complete` (one wait, not two, so the reply is not late by an
    // extra wake-up of the device thread).
    bool take_frame(SimFrameRecord& record) {
        // A two-byte big-endian length, so 0x01 0x02 gives 258, then that many bytes; complete is
        // the last byte's arrival, or the second length byte's when the length is 0.
        std::vector<LineArrival> size;
        if (!line_.take(2, size, false)) {
            return false;
        }
        record.first_byte_read = size[0].read_at;
        record.length = static_cast<std::size_t>(size[0].byte) << 8 | size[1].byte;
        record.complete = size[1].ready_at;
        std::vector<LineArrival> data;
        if (!line_.take(record.length, data, false)) {
            return false;
        }
        if (!data.empty()) {
            record.complete = data.back().ready_at;
        }
        return true;
    }

    PtyLine& line_;
    const SimOptions& options_;
    SimRecord& record_;
};

}  // namespace

// The record is created before the line, which keeps a reference to it.
SimDevice::SimDevice(SimScript script, SimOptions options)
    : options_(options), record_(std::make_unique<SimRecord>()) {
    if (!script.problem().empty()) {
        // A fault of the test that built the script: it stops here, in the
        // test's own thread, instead of waiting for a device that cannot play.
        std::fprintf(stderr, "SimDevice: the script cannot be played: %s\n", script.problem().c_str());
        std::abort();
    }
    auto line = PtyLine::open(*record_, options_.timing, options_.start_unsettled);
    // With the line not opened, no thread runs and line_ stays null; the failure is readable at
    // once.
    if (!line) {
        record_->failure = line.error();
        record_->finished = true;
        return;
    }
    line_ = std::move(*line);
    slave_path_ = line_->slave_path();
    // The thread uses this object's members, so stop_thread must join it before they are
    // destroyed.
    thread_ = std::thread([this, script = std::move(script)] {
        Runner runner(*line_, options_, *record_);
        runner.run(script);
    });
}

// Only a running thread is stopped; after stop every pump returns false, so run returns and the
// join ends.
void SimDevice::stop_thread() {
    if (thread_.joinable()) {
        line_->stop();
        thread_.join();
    }
}

void SimDevice::hang_up() {
    stop_thread();
    // hang_up with no count closes the master without pumping, so it works though the line is
    // stopped.
    static_cast<void>(line_->hang_up(std::nullopt));
}

bool SimDevice::wait_for_host_close(std::chrono::milliseconds timeout) {
    stop_thread();
    // False when the line was never opened.
    return line_ != nullptr && line_->wait_for_host_close(timeout);
}

SimDevice::~SimDevice() { stop_thread(); }

// Each accessor returns a copy taken under the record's mutex, so the device thread may go on
// changing the record.
std::vector<std::uint8_t> SimDevice::received() const {
    std::lock_guard lock(record_->mutex);
    return record_->received;
}

std::vector<std::uint8_t> SimDevice::sent() const {
    std::lock_guard lock(record_->mutex);
    return record_->sent;
}

std::vector<SimFrameRecord> SimDevice::frames() const {
    std::lock_guard lock(record_->mutex);
    return record_->frames;
}

bool SimDevice::host_set_up() const {
    std::lock_guard lock(record_->mutex);
    return record_->host_set_up;
}

std::optional<termios> SimDevice::host_settings() const {
    std::lock_guard lock(record_->mutex);
    return record_->host_settings;
}

bool SimDevice::finished() const {
    std::lock_guard lock(record_->mutex);
    return record_->finished;
}

std::string SimDevice::failure() const {
    std::lock_guard lock(record_->mutex);
    return record_->failure;
}

// Returns the predicate's value at the end, so false only when the record is still unfinished
// after `timeout`.
bool SimDevice::wait_until_finished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(record_->mutex);
    return record_->changed.wait_for(lock, timeout, [this] { return record_->finished; });
}

// True once at least `count` bytes have been received in total, false if fewer after `timeout`.
bool SimDevice::wait_for_received(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(record_->mutex);
    return record_->changed.wait_for(lock, timeout, [&] { return record_->received.size() >= count; });
}

}  // namespace tarvok
