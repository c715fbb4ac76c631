// The serial port of the Linux build: a terminal device driven through
// termios. The descriptor is non-blocking; every wait for the device is a
// poll bounded by the port time-out, so no call can hang on a silent line.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>

#include "tarvok/link/serial_port.h"

namespace tarvok {

namespace {

using Clock = std::chrono::steady_clock;

struct BaudEntry {
    std::uint32_t rate;
    speed_t speed;
};

constexpr std::array<BaudEntry, 30> BAUD_TABLE{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<speed_t> speed_for(std::uint32_t rate) {
    for (const BaudEntry& entry : BAUD_TABLE) {
        if (entry.rate == rate) {
            return entry.speed;
        }
    }
    return std::nullopt;
}

SerialPortError::Kind kind_for_errno(int code) {
    switch (code) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return SerialPortError::Kind::NoDevice;
        case EINVAL: return SerialPortError::Kind::InvalidInput;
        case EIO: return SerialPortError::Kind::Io;
        default: return SerialPortError::Kind::Unknown;
    }
}

// A failure to open the device node: the system's own text says it best
// ("No such file or directory", "Permission denied", ...).
SerialPortError open_error(int code) {
    return SerialPortError(kind_for_errno(code), os_error_description(code));
}

SerialPortError not_a_terminal() {
    return SerialPortError(SerialPortError::Kind::Unknown, "Not a serial port (not a terminal device)");
}

// A failure after the node was opened, while setting the line up.
SerialPortError setup_error(const char* step, int code) {
    if (code == ENOTTY) {
        return not_a_terminal();
    }
    return SerialPortError(kind_for_errno(code), fmt::format("{}: {}", step, os_error_description(code)));
}

tcflag_t character_size(DataBits bits) {
    switch (bits) {
        case DataBits::Five: return CS5;
        case DataBits::Six: return CS6;
        case DataBits::Seven: return CS7;
        case DataBits::Eight: return CS8;
    }
    return CS8;
}

// Raw mode with the line settings: no echo, no signals, no translation of
// any byte in either direction. cfmakeraw's VMIN 1 / VTIME 0 stay: with the
// non-blocking descriptor an empty input then reads as EAGAIN, so a read of
// 0 bytes means a hang-up and nothing else (VMIN 0 would read 0 bytes from
// an empty input as well).
void apply_settings(termios& tio, const SerialSettings& settings, speed_t speed) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= character_size(settings.data_bits);
    switch (settings.parity) {
        case Parity::None: break;
        case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
        case Parity::Even: tio.c_cflag |= PARENB; break;
    }
    if (settings.stop_bits == StopBits::Two) {
        tio.c_cflag |= CSTOPB;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    switch (settings.flow_control) {
        case FlowControl::None: break;
        case FlowControl::Software: tio.c_iflag |= IXON | IXOFF; break;
        case FlowControl::Hardware: tio.c_cflag |= CRTSCTS; break;
    }
    if (settings.parity != Parity::None) {
        tio.c_iflag |= INPCK;
    }
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
}

int poll_timeout_ms(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class Readiness { Ready, TimedOut, Failed };

// Waits until `events` (or a hang-up or error condition) is reported for
// `fd`, at most `timeout`. Interrupted polls are repeated with the time left.
// `revents` receives what the poll reported.
Readiness wait_ready(int fd, short events, std::chrono::milliseconds timeout, short& revents,
                     int& error_code) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, poll_timeout_ms(deadline));
        if (result > 0) {
            revents = entry.revents;
            if ((entry.revents & POLLNVAL) != 0) {
                error_code = EBADF;
                return Readiness::Failed;
            }
            // Data, a hang-up or an error: the following read or write
            // tells which.
            return Readiness::Ready;
        }
        if (result == 0) {
            return Readiness::TimedOut;
        }
        if (errno != EINTR) {
            error_code = errno;
            return Readiness::Failed;
        }
    }
}

class PosixSerialPort final : public PortHandle {
public:
    PosixSerialPort(int fd, std::chrono::milliseconds timeout) : fd_(fd), timeout_(timeout) {}

    ~PosixSerialPort() override {
        // Lift the exclusive use, so that the next program (or the next run)
        // can open the port even while another descriptor keeps it alive.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    expected<std::uint32_t, SerialPortError> bytes_waiting() override {
        int count = 0;
        if (::ioctl(fd_, TIOCINQ, &count) != 0) {
            const int code = errno;
            return unexpected(SerialPortError(kind_for_errno(code), os_error_description(code)));
        }
        return static_cast<std::uint32_t>(count < 0 ? 0 : count);
    }

    expected<void, IoError> read_exactly(std::span<std::uint8_t> buffer) override {
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            int code = 0;
            short revents = 0;
            switch (wait_ready(fd_, POLLIN, timeout_, revents, code)) {
                case Readiness::TimedOut: return unexpected(IoError::timed_out());
                case Readiness::Failed: return unexpected(IoError::from_os(code));
                case Readiness::Ready: break;
            }
            const ssize_t got = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
            if (got > 0) {
                filled += static_cast<std::size_t>(got);
                continue;
            }
            if (got == 0) {
                // A raw terminal reads 0 bytes only once it was hung up (the
                // device went away): the end of the port's input.
                return unexpected(IoError::unexpected_eof());
            }
            if (errno == EAGAIN && (revents & (POLLHUP | POLLERR)) != 0) {
                return unexpected(IoError::unexpected_eof());  // hung up, nothing left to read
            }
            if (errno != EINTR && errno != EAGAIN) {
                return unexpected(IoError::from_os(errno));
            }
        }
        return {};
    }

    expected<void, IoError> write_fully(std::span<const std::uint8_t> bytes) override {
        std::size_t written = 0;
        while (written < bytes.size()) {
            int code = 0;
            short revents = 0;
            switch (wait_ready(fd_, POLLOUT, timeout_, revents, code)) {
                case Readiness::TimedOut: return unexpected(IoError::timed_out());
                case Readiness::Failed: return unexpected(IoError::from_os(code));
                case Readiness::Ready: break;
            }
            const ssize_t put = ::write(fd_, bytes.data() + written, bytes.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
                continue;
            }
            if (put == 0) {
                return unexpected(IoError::other("failed to write whole buffer"));
            }
            if (errno == EAGAIN && (revents & (POLLHUP | POLLERR)) != 0) {
                return unexpected(IoError::from_os(EIO));  // hung up: nothing can be sent any more
            }
            if (errno != EINTR && errno != EAGAIN) {
                return unexpected(IoError::from_os(errno));
            }
        }
        return {};
    }

    expected<void, IoError> drain_output() override {
        while (::tcdrain(fd_) != 0) {
            if (errno != EINTR) {
                return unexpected(IoError::other("flush failed"));
            }
        }
        return {};
    }

private:
    int fd_;
    std::chrono::milliseconds timeout_;
};

// Puts the opened terminal into raw mode with `settings` and checks that
// the driver took the line speed and character format.
expected<void, SerialPortError> configure(int fd, const SerialSettings& settings, speed_t speed) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return unexpected(setup_error("Reading the port settings failed", errno));
    }
    apply_settings(tio, settings, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        return unexpected(setup_error("Setting up the port failed", errno));
    }
    // tcsetattr succeeds when any part of the request was taken: read back
    // what the driver really uses.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0) {
        return unexpected(setup_error("Reading the port settings failed", errno));
    }
    if (cfgetospeed(&applied) != speed || cfgetispeed(&applied) != speed) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          fmt::format("The port does not take {} baud", settings.baud_rate)));
    }
    if ((applied.c_cflag & CSIZE) != character_size(settings.data_bits)) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          "The port does not take the data bits setting"));
    }
    if ((applied.c_cflag & (PARENB | PARODD)) != (tio.c_cflag & (PARENB | PARODD))) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          "The port does not take the parity setting"));
    }
    return {};
}

}  // namespace

expected<std::unique_ptr<PortHandle>, SerialPortError> open_serial_port(const std::string& name,
                                                                        const SerialSettings& settings) {
    const std::optional<speed_t> speed = speed_for(settings.baud_rate);
    if (!speed) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          fmt::format("Unsupported baud rate {}", settings.baud_rate)));
    }
    int fd = -1;
    do {
        fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return unexpected(open_error(errno));
    }
    if (::isatty(fd) == 0) {
        ::close(fd);
        return unexpected(not_a_terminal());
    }
    // Keep other programs off the line while the update runs.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int code = errno;
        ::close(fd);
        return unexpected(setup_error("Taking exclusive use of the port failed", code));
    }
    if (auto configured = configure(fd, settings, *speed); !configured) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return unexpected(configured.error());
    }
    return std::unique_ptr<PortHandle>(std::make_unique<PosixSerialPort>(fd, settings.timeout));
}

}  // namespace tarvok
