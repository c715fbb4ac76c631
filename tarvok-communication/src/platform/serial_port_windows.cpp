// The serial port of the Windows build: a COM port opened with CreateFileW
// and driven by the communication functions. The handle is synchronous; the
// port's time-outs (COMMTIMEOUTS) bound every read and write, so no call can
// hang on a silent line. Nothing here waits for comm events: a timed ReadFile
// does all the waiting, which also works where WaitCommEvent does not (a
// pseudo-terminal behind a COM port under wine).

#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "tarvok/link/serial_port.h"
#include "tarvok/link/try.h"

namespace tarvok {

namespace {

// ReadFile and WriteFile take at most a DWORD of bytes per call.
constexpr std::size_t MAX_CHUNK = 1U << 20;

SerialPortError::Kind kind_for_error(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_BAD_UNIT: return SerialPortError::Kind::NoDevice;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER: return SerialPortError::Kind::InvalidInput;
        default: return SerialPortError::Kind::Unknown;
    }
}

std::string error_text(DWORD code) { return os_error_description(static_cast<int>(code)); }

// A failure to open the port: the system's own text says it best ("The
// system cannot find the file specified.", "Access is denied.", ...).
SerialPortError open_error(DWORD code) { return SerialPortError(kind_for_error(code), error_text(code)); }

// A failure after the port was opened, while setting the line up.
SerialPortError setup_error(const char* step, DWORD code) {
    return SerialPortError(kind_for_error(code), fmt::format("{}: {}", step, error_text(code)));
}

// The device path of a COM name: "COM7" becomes "\\.\COM7", which also
// reaches ports numbered above 9. A name that already is a device path is
// used as it is.
expected<std::wstring, SerialPortError> device_path(const std::string& name) {
    constexpr std::string_view DEVICE_PREFIX = "\\\\.\\";
    if (name.empty() || name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput, "Invalid port name"));
    }
    const int length = static_cast<int>(name.size());
    const int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    if (wide_length <= 0) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput, "Invalid port name"));
    }
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), wide_length);
    if (name.starts_with(DEVICE_PREFIX)) {
        return wide;
    }
    return L"\\\\.\\" + wide;
}

BYTE byte_size(DataBits bits) {
    switch (bits) {
        case DataBits::Five: return 5;
        case DataBits::Six: return 6;
        case DataBits::Seven: return 7;
        case DataBits::Eight: return 8;
    }
    return 8;
}

BYTE parity_code(Parity parity) {
    switch (parity) {
        case Parity::None: return NOPARITY;
        case Parity::Odd: return ODDPARITY;
        case Parity::Even: return EVENPARITY;
    }
    return NOPARITY;
}

// The line settings in the device control block: binary mode, the
// character format and the flow control; no byte is replaced or dropped,
// and an error on the line does not stop reads and writes.
void apply_settings(DCB& dcb, const SerialSettings& settings) {
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = settings.baud_rate;
    dcb.ByteSize = byte_size(settings.data_bits);
    dcb.Parity = parity_code(settings.parity);
    dcb.StopBits = settings.stop_bits == StopBits::Two ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity == Parity::None ? FALSE : TRUE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    switch (settings.flow_control) {
        case FlowControl::None: break;
        case FlowControl::Software:
            dcb.fOutX = TRUE;
            dcb.fInX = TRUE;
            dcb.XonChar = 0x11;
            dcb.XoffChar = 0x13;
            dcb.XonLim = 2048;
            dcb.XoffLim = 512;
            break;
        case FlowControl::Hardware:
            dcb.fOutxCtsFlow = TRUE;
            dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
            break;
    }
}

// Time-outs for "return at once with what is there, else wait up to the port
// time-out for the first byte" reads, and writes that give up after the port
// time-out. A read that returns no byte has timed out.
COMMTIMEOUTS port_timeouts(std::chrono::milliseconds timeout) {
    // MAXDWORD as the constant would turn the reads into non-waiting ones.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, MAXDWORD - 1);
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(ms);
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(ms);
    return timeouts;
}

DWORD chunk_size(std::size_t remaining) { return static_cast<DWORD>(std::min(remaining, MAX_CHUNK)); }

class Win32SerialPort final : public PortHandle {
public:
    explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}

    ~Win32SerialPort() override { CloseHandle(handle_); }

    expected<std::uint32_t, SerialPortError> bytes_waiting() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (ClearCommError(handle_, &errors, &status) == 0) {
            const DWORD code = GetLastError();
            return unexpected(SerialPortError(kind_for_error(code), error_text(code)));
        }
        return static_cast<std::uint32_t>(status.cbInQue);
    }

    expected<void, IoError> read_exactly(std::span<std::uint8_t> buffer) override {
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            DWORD got = 0;
            if (ReadFile(handle_, buffer.data() + filled, chunk_size(buffer.size() - filled), &got, nullptr) == 0) {
                return unexpected(IoError::from_os(static_cast<int>(GetLastError())));
            }
            if (got == 0) {
                // The total time-out passed without a byte arriving.
                return unexpected(IoError::timed_out());
            }
            filled += got;
        }
        return {};
    }

    expected<void, IoError> write_fully(std::span<const std::uint8_t> bytes) override {
        std::size_t written = 0;
        while (written < bytes.size()) {
            DWORD put = 0;
            if (WriteFile(handle_, bytes.data() + written, chunk_size(bytes.size() - written), &put, nullptr) == 0) {
                return unexpected(IoError::from_os(static_cast<int>(GetLastError())));
            }
            if (put == 0) {
                // The port took no byte within the write time-out.
                return unexpected(IoError::timed_out());
            }
            written += put;
        }
        return {};
    }

    expected<void, IoError> drain_output() override {
        if (FlushFileBuffers(handle_) == 0) {
            return unexpected(IoError::other("flush failed"));
        }
        return {};
    }

private:
    HANDLE handle_;
};

// Puts the opened port into the line settings and time-outs, and checks
// that the driver took the line speed and character format.
expected<void, SerialPortError> configure(HANDLE handle, const SerialSettings& settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (GetCommState(handle, &dcb) == 0) {
        return unexpected(setup_error("Reading the port settings failed", GetLastError()));
    }
    apply_settings(dcb, settings);
    if (SetCommState(handle, &dcb) == 0) {
        return unexpected(setup_error("Setting up the port failed", GetLastError()));
    }
    DCB applied{};
    applied.DCBlength = sizeof(DCB);
    if (GetCommState(handle, &applied) == 0) {
        return unexpected(setup_error("Reading the port settings failed", GetLastError()));
    }
    if (applied.BaudRate != settings.baud_rate) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          fmt::format("The port does not take {} baud", settings.baud_rate)));
    }
    if (applied.ByteSize != dcb.ByteSize) {
        return unexpected(
            SerialPortError(SerialPortError::Kind::InvalidInput, "The port does not take the data bits setting"));
    }
    if (applied.Parity != dcb.Parity) {
        return unexpected(
            SerialPortError(SerialPortError::Kind::InvalidInput, "The port does not take the parity setting"));
    }
    COMMTIMEOUTS timeouts = port_timeouts(settings.timeout);
    if (SetCommTimeouts(handle, &timeouts) == 0) {
        return unexpected(setup_error("Setting the port time-outs failed", GetLastError()));
    }
    return {};
}

}  // namespace

expected<std::unique_ptr<PortHandle>, SerialPortError> open_serial_port(const std::string& name,
                                                                            const SerialSettings& settings) {
    if (settings.baud_rate == 0) {
        return unexpected(SerialPortError(SerialPortError::Kind::InvalidInput,
                                          fmt::format("Unsupported baud rate {}", settings.baud_rate)));
    }
    const auto path = TARVOK_TRY(device_path(name));
    // No sharing: other programs stay off the line while the update runs.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return unexpected(open_error(GetLastError()));
    }
    if (auto configured = configure(handle, settings); !configured) {
        CloseHandle(handle);
        return unexpected(configured.error());
    }
    return std::unique_ptr<PortHandle>(std::make_unique<Win32SerialPort>(handle));
}

}  // namespace tarvok
