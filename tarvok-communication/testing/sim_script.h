#pragma once

// The script of a simulated TARvok device: what it sends, what it expects
// from the host and how it answers the frames of an update. A script is a
// list of steps that the device runs in order on its own thread (see
// sim_device.h); ready-made scripts cover the usual device behaviours, and
// the step methods build any other.
//
//     SimScript::bootloader({SimReply::ok(), SimReply::crc_error()}, std::nullopt)
//     SimScript::running_app(0x01)                  // switches on command 7
//     SimScript().send(sim_bytes("xyTVOK")).send(sim_bytes("\x01"))
//     SimScript::bootloader({SimReply::ok()}, std::nullopt).hang_up_after(20)

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvok {

using SimClock = std::chrono::steady_clock;

// The bytes of a text, for scripts and expectations ("TVOK\x07").
std::vector<std::uint8_t> sim_bytes(std::string_view text);
// The bytes of a string literal, embedded zero bytes included ("\x00AB").
template <std::size_t N>
std::vector<std::uint8_t> sim_bytes(const char (&literal)[N]) {
    return sim_bytes(std::string_view(literal, N - 1));
}

// How the bootloader answers one frame.
struct SimReply {
    // The reply byte; none: the device stays silent (the host times out).
    std::optional<std::uint8_t> code;
    // The reply is put into the host's input while the host is still
    // writing this frame, so it is already waiting when the host's write
    // returns. It is timed by the reply to the frame before, so it needs a
    // frame before it that gets a reply (the frame index must be 1 or more).
    bool early = false;

    static SimReply ok();                                  // 0x11
    static SimReply crc_error();                           // 0x22
    static SimReply code_of(std::uint8_t code);            // any byte
    static SimReply none();                                // no answer
    static SimReply early_code(std::uint8_t code = 0x11);  // see `early`
};

struct SimStep;

namespace sim_step {
// Sends bytes to the host.
struct Send {
    std::vector<std::uint8_t> bytes;
};
// Sends `bytes`; once the host has read them and gone on to write its next
// bytes, puts `injected` into the host's input before that write goes
// through (the host's output is held meanwhile).
struct SendThenInject {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> injected;
};
// Sends `bytes`; once the host has read them and gone on to write its next
// bytes, hangs up before that write goes through, so that it fails. Ends
// the script.
struct SendThenHangUp {
    std::vector<std::uint8_t> bytes;
};
// Waits, still taking in (and recording) whatever the host sends.
struct Pause {
    SimClock::duration duration;
};
// Takes the next `count` bytes from the host.
struct Receive {
    std::size_t count;
};
// Takes five bytes; anything but HEADER + `command` ends the script with a
// failure.
struct ExpectCommand {
    std::uint8_t command;
};
// Takes frames (two-byte big-endian length, then the data) one at a time;
// frame i gets replies[i]; after those, every further frame gets `then`
// until the device stops, or the step ends when `then` is empty.
struct AnswerFrames {
    std::vector<SimReply> replies;
    std::optional<SimReply> then;
};
// Closes the device's side of the line (the host sees a hang-up), once at
// least `after_total_bytes` bytes have been received since the start, or
// at once. Ends the script.
struct HangUp {
    std::optional<std::size_t> after_total_bytes;
};
// Runs `body` again and again until the device stops.
struct RepeatForever {
    std::shared_ptr<const std::vector<SimStep>> body;
};
}  // namespace sim_step

struct SimStep {
    std::variant<sim_step::Send, sim_step::SendThenInject, sim_step::SendThenHangUp, sim_step::Pause,
                 sim_step::Receive, sim_step::ExpectCommand, sim_step::AnswerFrames, sim_step::HangUp, sim_step::RepeatForever>
        action;
};

class SimScript {
public:
    SimScript() = default;

    // Sends nothing and expects nothing; the device only records.
    static SimScript silence();
    // A waiting bootloader: "TVOK" 0xFF, takes the announce command
    // "TVOK" 0xFF, then answers frames as answer_frames(replies, then) does.
    static SimScript bootloader(std::vector<SimReply> replies = {},
                                std::optional<SimReply> then = SimReply::ok());
    // A running application: "TVOK" + `status` (not 0xFF); on the
    // enter-bootloader command "TVOK" 0x07 it takes `switch_time` to start
    // its bootloader, which then runs `after_switch`.
    static SimScript running_app(std::uint8_t status = 0x01, const SimScript& after_switch = bootloader(),
                                 SimClock::duration switch_time = std::chrono::milliseconds(20));
    // An application that takes the enter-bootloader command and comes back
    // as the application, every time.
    static SimScript app_never_switching(std::uint8_t status = 0x01,
                                         SimClock::duration switch_time = std::chrono::milliseconds(20));
    // A waiting bootloader that has `extra` waiting for the host right after
    // the host's announce command; then it answers frames like bootloader().
    static SimScript bootloader_with_extra_byte(std::uint8_t extra = 0x11);

    SimScript& send(std::vector<std::uint8_t> bytes);
    // "TVOK" + status.
    SimScript& send_header(std::uint8_t status);
    SimScript& send_then_inject(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> injected);
    SimScript& send_then_hang_up(std::vector<std::uint8_t> bytes);
    SimScript& pause(SimClock::duration duration);
    SimScript& receive(std::size_t count);
    SimScript& expect_command(std::uint8_t command);
    SimScript& answer_frames(std::vector<SimReply> replies, std::optional<SimReply> then = std::nullopt);
    SimScript& hang_up();
    SimScript& hang_up_after(std::size_t total_bytes);
    SimScript& repeat_forever(const SimScript& body);
    // Appends the steps of `more`.
    SimScript& then(const SimScript& more);

    [[nodiscard]] const std::vector<SimStep>& steps() const { return steps_; }
    // Why the script cannot be played, found as it is built (an early reply
    // without a frame before it that gets a normal reply, an early reply
    // without a byte, an early reply for every further frame); empty when
    // it can. The first problem stays, also through then() and
    // repeat_forever(). SimDevice refuses a script with a problem.
    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    void note_problem(const std::string& problem);

    std::vector<SimStep> steps_;
    std::string problem_;
};

}  // namespace tarvok
