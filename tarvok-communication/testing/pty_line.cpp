/*
 * The device's end of a pseudo-terminal, driven from one device thread. open creates a stop
 * eventfd and the pty; pump then ppolls both and hands readable data to take_in, which stamps each
 * byte into inbox_ with its read time and, under LineRate, an arrival time spaced one byte time
 * apart through rx_free_. take and sleep_until loop on pump; send paces bytes through tx_free_
 * into write_all, which keeps reading while the host's input is full. The host's side is watched
 * and held through the slave descriptor (tcgetattr, TIOCINQ, tcflow). A failure goes through
 * line_failed, which records it and closes the master; stop makes every later wait return false.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "tarvok/link/io_error.h"
#include "line_settings.h"
#include "sim_record.h"

namespace tarvok {

namespace {

using namespace std::chrono_literals;

// How often the device looks at settings and queue counts that it cannot
// wait for with poll.
constexpr auto WATCH_INTERVAL = 1ms;

// Builds "<what> failed: <description>" from an errno value; each failing system call is reported
// this way.
std::string system_failure(const char* what, int code) {
    return fmt::format("{} failed: {}", what, os_error_description(code));
}

// The core of the settings that open_serial_port gives the line (57600 baud,
// 8N1, raw): enough to tell that the host has set the line up. Every setting
// is checked apart, by update_line_faults, so that a wrong one is named
// rather than leaving the device waiting.
bool host_settings(const termios& tio) {
    // Only a core subset is tested: speeds, CS8 through the CSIZE mask, no parity or second stop
    // bit, no canonical mode, echo, signals or extensions, no output processing; flow control and
    // input flags are not looked at here.
    return cfgetispeed(&tio) == B57600 && cfgetospeed(&tio) == B57600 && (tio.c_cflag & CSIZE) == CS8 &&
           (tio.c_cflag & (PARENB | CSTOPB)) == 0 && (tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
           (tio.c_oflag & OPOST) == 0;
}

}  // namespace

// --- Opening and closing ----------------------------------------------------

PtyLine::PtyLine(SimRecord& record, SimTiming timing) : record_(record), timing_(timing) {}

// The constructor is private, so a PtyLine only exists through here; when open_descriptors fails,
// `line` is destroyed on return and its destructor closes whichever descriptors were already
// opened.
expected<std::unique_ptr<PtyLine>, std::string> PtyLine::open(SimRecord& record, SimTiming timing,
                                                               bool unsettled) {
    std::unique_ptr<PtyLine> line(new PtyLine(record, timing));
    if (auto failure = line->open_descriptors(unsettled)) {
        return unexpected(std::move(*failure));
    }
    return line;
}

// Returns nullopt on success or the text of the first failing call; later steps are skipped after
// a failure.
std::optional<std::string> PtyLine::open_descriptors(bool unsettled) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        return system_failure("eventfd", errno);
    }
    termios tio{};
    if (unsettled) {
        tio = unsettled_line();
    } else {
        // cfmakeraw leaves CREAD and CLOCAL as they were, clear in the zeroed tio, so they are
        // added here.
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
    }
    // openpty applies `tio` to the slave; the slave descriptor is kept open, so the line does not
    // hang up when the program closes its own descriptor.
    if (::openpty(&master_, &slave_, nullptr, &tio, nullptr) != 0) {
        return system_failure("openpty", errno);
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        return system_failure("ptsname_r", errno);
    }
    slave_path_ = name;
    // The device number lets line_open_in_this_process find the line through /proc after the
    // master is closed.
    struct stat slave_node {};
    if (::fstat(slave_, &slave_node) != 0) {
        return system_failure("fstat", errno);
    }
    slave_device_ = slave_node.st_rdev;
    // Only the master becomes non-blocking, so take_in and write_all get EAGAIN instead of
    // stalling the device thread; FD_CLOEXEC keeps these descriptors out of programs started with
    // exec.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0) {
        return system_failure("fcntl", errno);
    }
    return std::nullopt;
}

// close_master and wait_for_host_close set closed descriptors to -1, so none is closed twice here.
PtyLine::~PtyLine() {
    for (const int fd : {master_, slave_, wake_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// The eventfd is never read, so once written it stays readable: every later pump or wait_writable
// sees it and sets stop_. Only wake_ is touched.
void PtyLine::stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_, &one, sizeof one);
}

// --- Waiting and taking in --------------------------------------------------

bool PtyLine::pump(SimClock::time_point deadline) {
    // A stop is permanent; no further poll is made.
    if (stop_) {
        return false;
    }
    // wake_ comes first so that a stop is seen before data that arrived in the same poll.
    pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
    // After a hang-up or failure master_ is -1 and only the eventfd is polled, so pump(NEVER) then
    // waits until stop.
    const nfds_t count = master_ >= 0 ? 2 : 1;
    timespec timeout{};
    timespec* timeout_ptr = nullptr;
    // NEVER passes a null timeout, an unbounded wait. Otherwise the time left, clamped at zero, is
    // split for ppoll: 1.5 ms left gives tv_sec 0 and tv_nsec 1500000; a past deadline only
    // checks.
    if (deadline != NEVER) {
        const auto left = std::max(SimClock::duration::zero(), deadline - SimClock::now());
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
        timeout.tv_sec = secs.count();
        timeout.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count();
        timeout_ptr = &timeout;
    }
    const int result = ::ppoll(fds, count, timeout_ptr, nullptr);
    if (result < 0) {
        // An interruption counts as an early wake; callers loop and recompute the time left.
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
bool PtyLine::take_in() {
    // Up to 65536 bytes per read; readiness without data yields EAGAIN and is not a failure.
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
        // Under LineRate each byte arrives one byte time after the later of now and the previous
        // byte's arrival: with byte time T, three bytes read together at t on a free line are
        // ready at t+T, t+2T and t+3T. Otherwise a byte counts as arrived when read.
        if (timing_ == SimTiming::LineRate) {
            rx_free_ = std::max(rx_free_, now) + sim_wire_time(1);
            ready = rx_free_;
        }
        inbox_.push_back(LineArrival{byte, now, ready});
    }
    // The running total is what hang_up compares its byte count with.
    total_received_ = record_.add_received(bytes);
    return true;
}

// pump returns whenever data comes, so it is repeated until `when` has passed; a time already past
// returns true without polling.
bool PtyLine::sleep_until(SimClock::time_point when) {
    while (SimClock::now() < when) {
        if (!pump(when)) {
            return false;
        }
    }
    return true;
}

// `out` is cleared first, so it is empty on false; count 0 succeeds at once. Ready times rise
// through inbox_, so waiting for the count-th byte waits for all of them; bytes beyond `count`
// stay queued for the next take.
bool PtyLine::take(std::size_t count, std::vector<LineArrival>& out, bool until_arrived) {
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

// Always waits until the bytes have arrived.
bool PtyLine::take_bytes(std::size_t count, std::vector<std::uint8_t>& out) {
    std::vector<LineArrival> arrivals;
    if (!take(count, arrivals)) {
        return false;
    }
    out.clear();
    for (const LineArrival& arrival : arrivals) {
        out.push_back(arrival.byte);
    }
    return true;
}

// --- Sending ----------------------------------------------------------------

bool PtyLine::send(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written,
                   std::optional<SimClock::time_point> start) {
    // Realistic timing writes the whole span at once and leaves the pace to the pseudo-terminal.
    if (timing_ == SimTiming::Realistic) {
        return write_all(bytes, last_written);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // `start` applies to the first byte only. Each byte is written when it would have finished
        // crossing the wire, one byte time after the later of its start and the line's being free:
        // from start s, byte 0 is written at s+T, byte 1 at about s+2T.
        const SimClock::time_point from = i == 0 && start ? *start : SimClock::now();
        const SimClock::time_point sent_at = std::max(from, tx_free_) + sim_wire_time(1);
        if (!sleep_until(sent_at) || !write_all(bytes.subspan(i, 1), last_written)) {
            return false;
        }
        // tx_free_ moves only after the byte was written.
        tx_free_ = sent_at;
    }
    return true;
}

// Loops over partial writes; a zero-byte write is reported as EIO. The span is recorded as sent
// only after all of it was written, and `last_written` is the time after the last chunk.
bool PtyLine::write_all(std::span<const std::uint8_t> bytes, SimClock::time_point* last_written) {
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
    record_.add_sent(bytes);
    if (last_written != nullptr) {
        *last_written = SimClock::now();
    }
    return true;
}

// Waits without a timeout for a stop, room to write, or host data; data is taken in first and the
// caller then retries the write.
bool PtyLine::wait_writable() {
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

// Order matters: the host's output is held, `bytes` go out, the host's input queue must drain (it
// read them), `host_settle` lets it reach its next write, `injected` goes out and must sit in its
// queue before the output is released, so the held write follows the injected bytes.
bool PtyLine::send_then_inject(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> injected,
                               SimClock::duration host_settle, SimClock::time_point* bytes_written,
                               SimClock::time_point* injected_written, std::optional<SimClock::time_point> start) {
    if (!hold_host_output(true) || !send(bytes, bytes_written, start)) {
        return false;
    }
    if (!wait_host_input([](std::size_t count) { return count == 0; }) ||
        !sleep_until(SimClock::now() + host_settle)) {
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

// The input queue is checked empty both before and after the settle time; the line is then hung up
// with the host's output still held, so its pending write meets the hang-up.
bool PtyLine::send_then_hang_up(std::span<const std::uint8_t> bytes, SimClock::duration host_settle) {
    const auto all_read = [](std::size_t count) { return count == 0; };
    if (!hold_host_output(true) || !send(bytes) || !wait_host_input(all_read) ||
        !sleep_until(SimClock::now() + host_settle) || !wait_host_input(all_read)) {
        return false;
    }
    return hang_up(std::nullopt);
}

// --- The host's side of the line --------------------------------------------

bool PtyLine::wait_for_host_setup() {
    // Polls the slave's settings every WATCH_INTERVAL while pumping, so bytes the host sends
    // meanwhile are still recorded; the settings are recorded once they match.
    for (;;) {
        termios tio{};
        if (::tcgetattr(master_, &tio) != 0) {
            return line_failed(system_failure("tcgetattr", errno));
        }
        if (host_settings(tio)) {
            record_.set_host_set_up(tio);
            return true;
        }
        if (!pump(SimClock::now() + WATCH_INTERVAL)) {
            return false;
        }
    }
}

// Bytes waiting in the host's input queue.
bool PtyLine::host_input(std::size_t& count) {
    // TIOCINQ on the slave counts bytes written by the master that the host has not yet read; a
    // negative count is taken as zero.
    int waiting = 0;
    if (::ioctl(slave_, TIOCINQ, &waiting) != 0) {
        return line_failed(system_failure("TIOCINQ", errno));
    }
    count = static_cast<std::size_t>(std::max(waiting, 0));
    return true;
}

// Checks the count, then pumps for one WATCH_INTERVAL, repeating until `done` holds or the device
// stops.
template <typename Pred>
bool PtyLine::wait_host_input(Pred done) {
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

// Holds or releases the host's output: while held, the host's writes to
// the port do not go through (its poll for writability waits).
bool PtyLine::hold_host_output(bool hold) {
    // tcflow on the slave suspends or resumes output written from the slave side, which is the
    // host's writes.
    if (::tcflow(slave_, hold ? TCOOFF : TCOON) != 0) {
        return line_failed(system_failure("tcflow", errno));
    }
    return true;
}

// With a count, waits until that many bytes have been received since the start; a count already
// reached closes at once, and one never reached waits until stop. Without a count nothing is
// polled, so this works even after a stop.
bool PtyLine::hang_up(std::optional<std::size_t> after_total_bytes) {
    if (after_total_bytes) {
        while (total_received_ < *after_total_bytes) {
            if (!pump(NEVER)) {
                return false;
            }
        }
    }
    close_master();
    return true;
}

// The slave descriptor is closed first: while the device holds it, the master cannot see a
// hang-up.
bool PtyLine::wait_for_host_close(SimClock::duration timeout) {
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    const SimClock::time_point deadline = SimClock::now() + timeout;
    for (;;) {
        // A hang-up is reported whatever is asked for; data is not asked for.
        pollfd entry{master_, 0, 0};
        // A zero timeout makes each check immediate; WATCH_INTERVAL passes between checks. With
        // the master already closed, /proc is searched instead.
        const bool closed = master_ >= 0 ? ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP) != 0
                                         : !line_open_in_this_process();
        if (closed) {
            return true;
        }
        if (SimClock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(WATCH_INTERVAL);
    }
}

// Told by the line's device number: the slave's node is gone once the
// master is closed.
bool PtyLine::line_open_in_this_process() const {
    // If /proc/self/fd cannot be read, `error` is set, nothing is iterated and the answer is
    // false. The iterator's own descriptor is a directory, so S_ISCHR excludes it.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        struct stat target {};
        if (::stat(entry.path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
            target.st_rdev == slave_device_) {
            return true;
        }
    }
    return false;
}

// Always returns false so that callers can end with `return line_failed(...)`; closing the master
// ends all further line activity.
bool PtyLine::line_failed(const std::string& text) {
    record_.fail(text);
    close_master();
    return false;
}

// Setting -1 makes a second call do nothing.
void PtyLine::close_master() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace tarvok
