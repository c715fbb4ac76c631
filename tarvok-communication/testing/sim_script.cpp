/*
 * Each builder call appends one SimStep to steps_ and returns the script, so calls chain; the
 * ready-made scripts are just such chains. Problems are found while building: answer_frames checks
 * its replies with reply_problem, then() and repeat_forever() carry over the other script's
 * problem, and note_problem keeps the first one. A RepeatForever step holds its own shared copy of
 * the body's steps, taken when it is added.
 */
#include "sim_script.h"

#include <fmt/format.h>

#include "tarvok/link/link_constants.h"

namespace tarvok {

std::vector<std::uint8_t> sim_bytes(std::string_view text) {
    // Each char becomes one byte; the view's length decides the count, so zero bytes inside it are
    // kept.
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

SimReply SimReply::ok() {
    // Every factory except early_code makes a normal reply.
    return SimReply{REPLY_FRAME_OK, false};
}
SimReply SimReply::crc_error() {
    return SimReply{REPLY_CRC_ERROR, false};
}
SimReply SimReply::code_of(std::uint8_t code) {
    return SimReply{code, false};
}
SimReply SimReply::none() {
    // With no code the device answers nothing to that frame.
    return SimReply{std::nullopt, false};
}
SimReply SimReply::early_code(std::uint8_t code) {
    return SimReply{code, true};
}

namespace {
std::vector<std::uint8_t> header_with(std::uint8_t last) {
    // The header bytes followed by one status or command byte.
    std::vector<std::uint8_t> bytes(HEADER.begin(), HEADER.end());
    bytes.push_back(last);
    return bytes;
}

// Why the device could not give these replies; empty when it can. An early
// reply is timed by the normal reply to the frame before it.
std::string reply_problem(const std::vector<SimReply>& replies, const std::optional<SimReply>& then) {
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (!replies[i].early) {
            continue;
        }
        // Worked cases: {ok(), early_code()} passes at i = 1; an early reply at index 0, after
        // another early reply, or after none() is refused.
        if (i == 0 || replies[i - 1].early || !replies[i - 1].code) {
            return fmt::format("the early reply to frame {} needs a frame before it that gets a normal reply", i);
        }
        // An early reply must carry a byte, since it is put into the host's input.
        if (!replies[i].code) {
            return fmt::format("the early reply to frame {} has no reply byte", i);
        }
    }
    // `then` answers every further frame, so it cannot be early.
    if (then && then->early) {
        return "an early reply cannot repeat for every frame";
    }
    return {};
}
}  // namespace

void SimScript::note_problem(const std::string& problem) {
    if (problem_.empty()) {
        problem_ = problem;
    }
}

SimScript SimScript::silence() {
    // A default script has no steps.
    return SimScript();
}

SimScript SimScript::bootloader(std::vector<SimReply> replies, std::optional<SimReply> then) {
    SimScript script;
    // Header first, then the announce command, then the frames, in that order.
    script.send_header(STATUS_BOOTLOADER)
        .expect_command(CMD_ANNOUNCE_UPDATE)
        .answer_frames(std::move(replies), then);
    return script;
}

SimScript SimScript::running_app(std::uint8_t status, const SimScript& after_switch,
                                 SimClock::duration switch_time) {
    SimScript script;
    // then() appends after_switch's steps after the pause and carries its problem along.
    script.send_header(status).expect_command(CMD_ENTER_BOOTLOADER).pause(switch_time).then(after_switch);
    return script;
}

SimScript SimScript::app_never_switching(std::uint8_t status, SimClock::duration switch_time) {
    SimScript body;
    // The body is built apart so that it runs again and again as one RepeatForever step, which
    // never ends.
    body.send_header(status).expect_command(CMD_ENTER_BOOTLOADER).pause(switch_time);
    SimScript script;
    script.repeat_forever(body);
    return script;
}

SimScript SimScript::bootloader_with_extra_byte(std::uint8_t extra) {
    SimScript script;
    // The extra byte reaches the host's input after it has read the header and while its announce
    // write is held; no listed replies and then ok() answers every frame with ok().
    script.send_then_inject(header_with(STATUS_BOOTLOADER), {extra})
        .expect_command(CMD_ANNOUNCE_UPDATE)
        .answer_frames({}, SimReply::ok());
    return script;
}

SimScript& SimScript::send(std::vector<std::uint8_t> bytes) {
    steps_.push_back(SimStep{sim_step::Send{std::move(bytes)}});
    return *this;
}

SimScript& SimScript::send_header(std::uint8_t status) {
    return send(header_with(status));
}

SimScript& SimScript::send_then_inject(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> injected) {
    steps_.push_back(SimStep{sim_step::SendThenInject{std::move(bytes), std::move(injected)}});
    return *this;
}

SimScript& SimScript::send_then_hang_up(std::vector<std::uint8_t> bytes) {
    steps_.push_back(SimStep{sim_step::SendThenHangUp{std::move(bytes)}});
    return *this;
}

SimScript& SimScript::pause(SimClock::duration duration) {
    steps_.push_back(SimStep{sim_step::Pause{duration}});
    return *this;
}

SimScript& SimScript::receive(std::size_t count) {
    steps_.push_back(SimStep{sim_step::Receive{count}});
    return *this;
}

SimScript& SimScript::expect_command(std::uint8_t command) {
    steps_.push_back(SimStep{sim_step::ExpectCommand{command}});
    return *this;
}

SimScript& SimScript::answer_frames(std::vector<SimReply> replies, std::optional<SimReply> then) {
    // The step is added even with a problem; the problem is what makes SimDevice refuse the
    // script.
    note_problem(reply_problem(replies, then));
    steps_.push_back(SimStep{sim_step::AnswerFrames{std::move(replies), then}});
    return *this;
}

SimScript& SimScript::hang_up() {
    // No byte count: the hang-up happens at once.
    steps_.push_back(SimStep{sim_step::HangUp{std::nullopt}});
    return *this;
}

SimScript& SimScript::hang_up_after(std::size_t total_bytes) {
    steps_.push_back(SimStep{sim_step::HangUp{total_bytes}});
    return *this;
}

SimScript& SimScript::repeat_forever(const SimScript& body) {
    note_problem(body.problem_);
    steps_.push_back(
        SimStep{sim_step::RepeatForever{std::make_shared<const std::vector<SimStep>>(body.steps_)}});
    return *this;
}

SimScript& SimScript::then(const SimScript& more) {
    note_problem(more.problem_);
    // The steps of `more` are copied to the end.
    steps_.insert(steps_.end(), more.steps_.begin(), more.steps_.end());
    return *this;
}

}  // namespace tarvok
