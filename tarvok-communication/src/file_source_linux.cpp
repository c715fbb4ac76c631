#include "tarvok/link/byte_source.h"

#include <algorithm>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvok {

namespace {
// The start of the error text for an update file that is not a regular file.
constexpr const char* NOT_A_FILE = "Not a regular file";
}  // namespace

#ifdef _WIN32

namespace {
const FileSource::Native CLOSED = INVALID_HANDLE_VALUE;
}

expected<FileSource, IoError> FileSource::open(const std::filesystem::path& path) {
    // Shares everything, as readers on Windows do by default: a program that
    // holds the file open for writing (an editor, a sync client, a copy still
    // being written) does not keep it from being read, as on Linux.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return unexpected(IoError::from_os(static_cast<int>(GetLastError())));
    }
    // A pipe or a character device (a console, a serial port) could keep the
    // reader waiting for ever; only files on a disk are read.
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return unexpected(IoError::other(std::string(NOT_A_FILE) +
                                         (type == FILE_TYPE_PIPE   ? ": a pipe"
                                          : type == FILE_TYPE_CHAR ? ": a character device"
                                                                   : "")));
    }
    std::optional<std::uint64_t> size;
    if (LARGE_INTEGER bytes{}; GetFileSizeEx(handle, &bytes) && bytes.QuadPart >= 0) {
        size = static_cast<std::uint64_t>(bytes.QuadPart);
    }
    return FileSource(handle, size);
}

expected<std::size_t, IoError> FileSource::read_some(std::span<std::uint8_t> buffer) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), wanted, &got, nullptr)) {
        const DWORD code = GetLastError();
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
            return 0;
        }
        return unexpected(IoError::from_os(static_cast<int>(code)));
    }
    return static_cast<std::size_t>(got);
}

void FileSource::close() {
    if (handle_ != CLOSED) {
        CloseHandle(handle_);
        handle_ = CLOSED;
    }
}

#else

namespace {
const FileSource::Native CLOSED = -1;

// What a file that is neither a regular file nor a directory is.
std::string not_a_file_text(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? ": a named pipe (FIFO)"
                       : S_ISCHR(mode)  ? ": a character device"
                       : S_ISBLK(mode)  ? ": a block device"
                       : S_ISSOCK(mode) ? ": a socket"
                                        : "";
    return std::string(NOT_A_FILE) + kind;
}

// Closes `fd` and returns `error`, which the caller made from errno before.
IoError close_with(int fd, IoError error) {
    ::close(fd);
    return error;
}

}  // namespace

expected<FileSource, IoError> FileSource::open(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none
    // comes. With it the open returns at once, and whatever is not a regular
    // file is refused before the first read. A directory is let through: it
    // opens, and its first read reports the system's own error (EISDIR).
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    struct stat status {};
    if (fd < 0) {
        const int code = errno;
        // A socket cannot be opened at all (ENXIO), and neither can a device
        // without its driver: they are refused by what they are as well.
        if (code == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
            !S_ISDIR(status.st_mode)) {
            return unexpected(IoError::other(not_a_file_text(status.st_mode)));
        }
        return unexpected(IoError::from_os(code));
    }
    if (::fstat(fd, &status) != 0) {
        return unexpected(close_with(fd, IoError::from_os(errno)));
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        return unexpected(close_with(fd, IoError::other(not_a_file_text(status.st_mode))));
    }
    // Reads of the file then behave as usual; for regular files and
    // directories the flag changes nothing but is cleared all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return unexpected(close_with(fd, IoError::from_os(errno)));
    }
    std::optional<std::uint64_t> size;
    if (S_ISREG(status.st_mode) && status.st_size >= 0) {
        size = static_cast<std::uint64_t>(status.st_size);
    }
    return FileSource(fd, size);
}

expected<std::size_t, IoError> FileSource::read_some(std::span<std::uint8_t> buffer) {
    const ssize_t got = ::read(handle_, buffer.data(), buffer.size());
    if (got < 0) {
        return unexpected(IoError::from_os(errno));
    }
    return static_cast<std::size_t>(got);
}

void FileSource::close() {
    if (handle_ != CLOSED) {
        // The descriptor is released even when close reports an error, and a
        // read-only file has nothing left to lose: the result is not needed.
        ::close(handle_);
        handle_ = CLOSED;
    }
}

#endif

FileSource::FileSource(FileSource&& other) noexcept
    : handle_(std::exchange(other.handle_, CLOSED)), size_(other.size_) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, CLOSED);
        size_ = other.size_;
    }
    return *this;
}

FileSource::~FileSource() { close(); }

bool FileSource::is_open() const { return handle_ != CLOSED; }

}  // namespace tarvok
