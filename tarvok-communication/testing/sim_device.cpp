#include "sim_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>

#include "io_error.h"
#include "link_constants.h"
#include "overloaded.h"

namespace tarvok {

struct SimRecord {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::uint8_t> received;
    std::vector<std::uint8_t> sent;
    std::vector<SimFrameRecord> frames;
    bool host_set_up = false;
    bool finished = false;
    std::string failure;
};

namespace {

using namespace std::chrono_literals;

constexpr SimClock::time_point NEVER = SimClock::time_point::max();
// How often the device looks at settings and queue counts that it cannot
// wait for with poll.
constexpr auto WATCH_INTERVAL = 1ms;

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += fmt::format("{}{:02x}", text.empty() ? "" : " ", byte);
    }
    return text;
}

std::string system_failure(const char* what, int code) {
    return fmt::format("{} failed: {}", what, os_error_description(code));
}

// The settings that open_serial_port gives the line: 57600 baud, 8N1, raw.
bool host_settings(const termios& tio) {
    return cfgetispeed(&tio) == B57600 && cfgetospeed(&tio) == B57600 && (tio.c_cflag & CSIZE) == CS8 &&
           (tio.c_cflag & (PARENB | CSTOPB)) == 0 && (tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
           (tio.c_oflag & OPOST) == 0;
}

// A byte from the host: when the pseudo-terminal delivered it, and when it
// counts as arrived for the script.
struct Arrival {
    std::uint8_t byte;
    SimClock::time_point read_at;
    SimClock::time_point ready_at;
};

// The device thread: runs the script against the master side.
class Runner {
public:
    Runner(int& master, int slave, int wake, const SimOptions& options, SimRecord& record)
        : master_(master), slave_(slave), wake_(wake), options_(options), record_(record) {}

    void run(const SimScript& script) {
        if (options_.timing == SimTiming::LineRate) {
            // Wake up on time for each byte: the default 50 us timer slack
            // would be a third of a byte time.
            prctl(PR_SET_TIMERSLACK, 1UL);
        }
        if (!options_.wait_for_host_setup || wait_for_host_setup()) {
            run_steps(script.steps());
        }
        {
            std::lock_guard lock(record_.mutex);
            record_.finished = true;
        }
        record_.changed.notify_all();
        // Keep recording until the device is stopped.
        while (pump(NEVER)) {
        }
    }

private:
    // --- Waiting and taking in -------------------------------------------

    // Waits until the host sends something, the deadline passes or the
    // device is stopped, and records what came. False once the device is to
    // stop (stopped, or the line is gone).
    bool pump(SimClock::time_point deadline) {
        if (stop_) {
            return false;
        }
        pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
        const nfds_t count = master_ >= 0 ? 2 : 1;
        timespec timeout{};
        timespec* timeout_ptr = nullptr;
        if (deadline != NEVER) {
            const auto left = std::max(SimClock::duration::zero(), deadline - SimClock::now());
            const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = secs.count();
            timeout.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count();
            timeout_ptr = &timeout;
        }
        const int result = ::ppoll(fds, count, timeout_ptr, nullptr);
        if (result < 0) {
            if (errno == EINTR) {
                return true;
            }
            return line_failed(system_failure("poll", errno));
        }
        if (fds[0].revents != 0) {
            stop_ = true;
            return false;
        }
        if (count == 2 && fds[1].revents != 0) {
            return take_in();
        }
        return true;
    }

    // Reads what the master has and records it.
    bool take_in() {
        const ssize_t got = ::read(master_, buffer_.data(), buffer_.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        if (got <= 0) {
            // With the device's own slave descriptor open the line cannot
            // hang up by itself; this is the end of the pseudo-terminal.
            return line_failed(got == 0 ? "the pseudo-terminal closed" : system_failure("read", errno));
        }
        const SimClock::time_point now = SimClock::now();
        const std::span<const std::uint8_t> bytes(buffer_.data(), static_cast<std::size_t>(got));
        for (const std::uint8_t byte : bytes) {
            SimClock::time_point ready = now;
            if (options_.timing == SimTiming::LineRate) {
                rx_free_ = std::max(rx_free_, now) + sim_wire_time(1);
                ready = rx_free_;
            }
            inbox_.push_back(Arrival{byte, now, ready});
        }
        {
            std::lock_guard lock(record_.mutex);
            record_.received.insert(record_.received.end(), bytes.begin(), bytes.end());
            total_received_ = record_.received.size();
        }
        record_.changed.notify_all();
        return true;
    }

    bool sleep_until(SimClock::time_point when) {
        while (SimClock::now() < when) {
            if (!pump(when)) {
                return false;
            }
        }
        return true;
    }

    // Takes the next `count` bytes once they have arrived, or as soon as
    // they were read when `until_arrived` is false (their arrival times
    // still tell when the device may act on them).
    bool take(std::size_t count, std::vector<Arrival>& out, bool until_arrived = true) {
        out.clear();
        if (count == 0) {
            return true;
        }
        for (;;) {
            if (inbox_.size() >= count) {
                const SimClock::time_point ready = inbox_[count - 1].ready_at;
                if (!until_arrived || SimClock::now() >= ready) {
                    out.assign(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(count));
                    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(count));
                    return true;
                }
                if (!pump(ready)) {
                    return false;
                }
            } else if (!pump(NEVER)) {
                return false;
            }
        }
    }

    bool take_bytes(std::size_t count, std::vector<std::uint8_t>& out) {
        std::vector<Arrival> arrivals;
        if (!take(count, arrivals)) {
            return false;
        }
        out.clear();
        for (const Arrival& arrival : arrivals) {
            out.push_back(arrival.byte);
        }
        return true;
    }

    // --- Sending ---------------------------------------------------------

    // Sends `bytes` with the line's pacing; `last_written` receives when
    // the last of them was handed to the pseudo-terminal. With line-rate
    // pacing the first byte goes on the line at `start` (or as soon as the
    // line is free after it): a reply starts when the frame's last byte has
    // arrived, however late the device thread woke up to see that.
    bool send(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written = nullptr,
              std::optional<SimClock::time_point> start = std::nullopt) {
        if (options_.timing == SimTiming::Realistic) {
            return write_all(bytes, last_written);
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const SimClock::time_point from = i == 0 && start ? *start : SimClock::now();
            const SimClock::time_point sent_at = std::max(from, tx_free_) + sim_wire_time(1);
            if (!sleep_until(sent_at) || !write_all(bytes.subspan(i, 1), last_written)) {
                return false;
            }
            tx_free_ = sent_at;
        }
        return true;
    }

    bool write_all(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (stop_ || master_ < 0) {
                return false;
            }
            const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0 && errno == EAGAIN) {
                // The host's input is full: keep taking in what the host
                // sends while waiting for room, so neither side blocks.
                if (!wait_writable()) {
                    return false;
                }
                continue;
            }
            return line_failed(system_failure("write", put < 0 ? errno : EIO));
        }
        {
            std::lock_guard lock(record_.mutex);
            record_.sent.insert(record_.sent.end(), bytes.begin(), bytes.end());
        }
        if (last_written != nullptr) {
            *last_written = SimClock::now();
        }
        return true;
    }

    bool wait_writable() {
        pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN | POLLOUT, 0}};
        if (::poll(fds, 2, -1) < 0) {
            return errno == EINTR || line_failed(system_failure("poll", errno));
        }
        if (fds[0].revents != 0) {
            stop_ = true;
            return false;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return take_in();
        }
        return true;
    }

    // --- The host's side of the line -------------------------------------

    bool wait_for_host_setup() {
        for (;;) {
            termios tio{};
            if (::tcgetattr(master_, &tio) != 0) {
                return line_failed(system_failure("tcgetattr", errno));
            }
            if (host_settings(tio)) {
                {
                    std::lock_guard lock(record_.mutex);
                    record_.host_set_up = true;
                }
                record_.changed.notify_all();
                return true;
            }
            if (!pump(SimClock::now() + WATCH_INTERVAL)) {
                return false;
            }
        }
    }

    // Bytes waiting in the host's input queue.
    bool host_input(std::size_t& count) {
        int waiting = 0;
        if (::ioctl(slave_, TIOCINQ, &waiting) != 0) {
            return line_failed(system_failure("TIOCINQ", errno));
        }
        count = static_cast<std::size_t>(std::max(waiting, 0));
        return true;
    }

    template <typename Pred>
    bool wait_host_input(Pred done) {
        for (;;) {
            std::size_t count = 0;
            if (!host_input(count)) {
                return false;
            }
            if (done(count)) {
                return true;
            }
            if (!pump(SimClock::now() + WATCH_INTERVAL)) {
                return false;
            }
        }
    }

    // Holds or releases the host's output: while held, the host's writes
    // to the port do not go through (its poll for writability waits).
    bool hold_host_output(bool hold) {
        if (::tcflow(slave_, hold ? TCOOFF : TCOON) != 0) {
            return line_failed(system_failure("tcflow", errno));
        }
        return true;
    }

    // Sends `bytes` (the host's output already held), waits until the host
    // has read them and has had time to get into its next write, puts
    // `injected` into its input and lets the write go through.
    bool inject_after(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> injected,
                      SimClock::time_point* bytes_written, SimClock::time_point* injected_written,
                      std::optional<SimClock::time_point> start = std::nullopt) {
        if (!send(bytes, bytes_written, start)) {
            return false;
        }
        if (!wait_host_input([](std::size_t count) { return count == 0; }) ||
            !sleep_until(SimClock::now() + options_.host_settle)) {
            return false;
        }
        if (!send(injected, injected_written)) {
            return false;
        }
        const std::size_t expected = injected.size();
        if (!wait_host_input([expected](std::size_t count) { return count >= expected; })) {
            return false;
        }
        return hold_host_output(false);
    }

    // --- Steps -----------------------------------------------------------

    bool run_steps(const std::vector<SimStep>& steps) {
        for (const SimStep& step : steps) {
            if (!run_step(step)) {
                return false;
            }
        }
        return true;
    }

    bool run_step(const SimStep& step) {
        return std::visit(
            Overloaded{
                [&](const sim_step::Send& send_step) { return send(send_step.bytes); },
                [&](const sim_step::SendThenInject& inject) {
                    return hold_host_output(true) &&
                           inject_after(inject.bytes, inject.injected, nullptr, nullptr);
                },
                [&](const sim_step::Pause& pause) { return sleep_until(SimClock::now() + pause.duration); },
                [&](const sim_step::Receive& receive) {
                    std::vector<Arrival> ignored;
                    return take(receive.count, ignored);
                },
                [&](const sim_step::ExpectCommand& command) { return expect_command(command.command); },
                [&](const sim_step::AnswerFrames& frames) { return answer_frames(frames); },
                [&](const sim_step::HangUp& hang_up) { return hang_up_line(hang_up.after_total_bytes); },
                [&](const sim_step::RepeatForever& repeat) {
                    for (;;) {
                        if (!run_steps(*repeat.body)) {
                            return false;
                        }
                        if (repeat.body->empty() && !pump(NEVER)) {
                            return false;
                        }
                    }
                },
            },
            step.action);
    }

    bool expect_command(std::uint8_t command) {
        std::vector<std::uint8_t> bytes;
        if (!take_bytes(HEADER.size() + 1, bytes)) {
            return false;
        }
        std::vector<std::uint8_t> wanted(HEADER.begin(), HEADER.end());
        wanted.push_back(command);
        if (bytes != wanted) {
            return script_failed(
                fmt::format("expected the command {}, received {}", hex_bytes(wanted), hex_bytes(bytes)));
        }
        return true;
    }

    static const SimReply* reply_for(const sim_step::AnswerFrames& step, std::size_t index) {
        if (index < step.replies.size()) {
            return &step.replies[index];
        }
        return step.then ? &*step.then : nullptr;
    }

    static std::string check_replies(const sim_step::AnswerFrames& step) {
        for (std::size_t i = 0; i < step.replies.size(); ++i) {
            if (!step.replies[i].early) {
                continue;
            }
            if (i == 0 || step.replies[i - 1].early || !step.replies[i - 1].code) {
                return fmt::format(
                    "the early reply to frame {} needs a frame before it that gets a normal reply", i);
            }
            if (!step.replies[i].code) {
                return fmt::format("the early reply to frame {} has no reply byte", i);
            }
        }
        if (step.then && step.then->early) {
            return "an early reply cannot repeat for every frame";
        }
        return {};
    }

    bool answer_frames(const sim_step::AnswerFrames& step) {
        if (const std::string problem = check_replies(step); !problem.empty()) {
            return script_failed(problem);
        }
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
            if (reply->early) {
                // Its answer went out while the host was still writing it.
                record.reply = reply->code;
                record.reply_written = early_written;
                add_frame(record);
                continue;
            }
            const SimReply* next = reply_for(step, index + 1);
            const bool next_early = next != nullptr && next->early;
            if (!reply->code) {
                add_frame(record);
                continue;
            }
            if (options_.timing == SimTiming::Realistic &&
                !sleep_until(record.first_byte_read + sim_wire_time(2 + record.length + 1) +
                             options_.reply_margin)) {
                return false;
            }
            const std::uint8_t code = *reply->code;
            SimClock::time_point written{};
            bool sent_ok = false;
            if (next_early) {
                const std::uint8_t early = *next->code;
                SimClock::time_point early_at{};
                sent_ok = hold_host_output(true) && inject_after(std::span(&code, 1), std::span(&early, 1),
                                                                 &written, &early_at, record.complete);
                early_written = early_at;
            } else {
                sent_ok = send(std::span(&code, 1), &written, record.complete);
            }
            if (!sent_ok) {
                return false;
            }
            record.reply = code;
            record.reply_written = written;
            add_frame(record);
        }
    }

    // Takes a frame as soon as its bytes were read; the reply is timed by
    // `record.complete` (one wait, not two, so the reply is not late by an
    // extra wake-up of the device thread).
    bool take_frame(SimFrameRecord& record) {
        std::vector<Arrival> size;
        if (!take(2, size, false)) {
            return false;
        }
        record.first_byte_read = size[0].read_at;
        record.length = static_cast<std::size_t>(size[0].byte) << 8 | size[1].byte;
        record.complete = size[1].ready_at;
        std::vector<Arrival> data;
        if (!take(record.length, data, false)) {
            return false;
        }
        if (!data.empty()) {
            record.complete = data.back().ready_at;
        }
        return true;
    }

    void add_frame(const SimFrameRecord& record) {
        {
            std::lock_guard lock(record_.mutex);
            record_.frames.push_back(record);
        }
        record_.changed.notify_all();
    }

    bool hang_up_line(std::optional<std::size_t> after_total_bytes) {
        if (after_total_bytes) {
            while (total_received_ < *after_total_bytes) {
                if (!pump(NEVER)) {
                    return false;
                }
            }
        }
        ::close(master_);
        master_ = -1;
        return false;  // nothing more can happen on this line
    }

    // --- Failures --------------------------------------------------------

    bool script_failed(const std::string& text) {
        {
            std::lock_guard lock(record_.mutex);
            if (record_.failure.empty()) {
                record_.failure = text;
            }
        }
        record_.changed.notify_all();
        return false;
    }

    bool line_failed(const std::string& text) {
        script_failed(text);
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
        return false;
    }

    int& master_;
    const int slave_;
    const int wake_;
    const SimOptions& options_;
    SimRecord& record_;
    bool stop_ = false;
    std::deque<Arrival> inbox_;
    std::size_t total_received_ = 0;
    SimClock::time_point rx_free_{};
    SimClock::time_point tx_free_{};
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
};

// The pseudo-terminal: raw, at a speed the program will not use, so that
// the program's own set-up can be told apart.
bool open_line(int& master, int& slave, std::string& slave_path, std::string& failure) {
    termios tio{};
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (::openpty(&master, &slave, nullptr, &tio, nullptr) != 0) {
        failure = system_failure("openpty", errno);
        return false;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        failure = system_failure("ptsname_r", errno);
        return false;
    }
    slave_path = name;
    const int flags = ::fcntl(master, F_GETFL);
    if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(slave, F_SETFD, FD_CLOEXEC) != 0) {
        failure = system_failure("fcntl", errno);
        return false;
    }
    return true;
}

}  // namespace

SimDevice::SimDevice(SimScript script, SimOptions options)
    : options_(options), record_(std::make_unique<SimRecord>()) {
    std::string failure;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        failure = system_failure("eventfd", errno);
    } else {
        open_line(master_, slave_, slave_path_, failure);
    }
    if (!failure.empty()) {
        record_->failure = failure;
        record_->finished = true;
        return;
    }
    thread_ = std::thread([this, script = std::move(script)] {
        Runner runner(master_, slave_, wake_, options_, *record_);
        runner.run(script);
    });
}

void SimDevice::stop_thread() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
}

void SimDevice::hang_up() {
    stop_thread();
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

SimDevice::~SimDevice() {
    stop_thread();
    for (const int fd : {master_, slave_, wake_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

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

bool SimDevice::finished() const {
    std::lock_guard lock(record_->mutex);
    return record_->finished;
}

std::string SimDevice::failure() const {
    std::lock_guard lock(record_->mutex);
    return record_->failure;
}

bool SimDevice::wait_until_finished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(record_->mutex);
    return record_->changed.wait_for(lock, timeout, [this] { return record_->finished; });
}

bool SimDevice::wait_for_received(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(record_->mutex);
    return record_->changed.wait_for(lock, timeout, [&] { return record_->received.size() >= count; });
}

}  // namespace tarvok
