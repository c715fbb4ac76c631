// The file source on Linux: a file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tarvok/link/byte_source.h"

namespace tarvok {

namespace {

// What a file that is neither a regular file nor a directory is.
std::string not_a_file_text(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? ": a named pipe (FIFO)"
                       : S_ISCHR(mode)  ? ": a character device"
                       : S_ISBLK(mode)  ? ": a block device"
                       : S_ISSOCK(mode) ? ": a socket"
                                        : "";
    return std::string(FileSource::NOT_A_FILE) + kind;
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
    const ssize_t got = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
    if (got < 0) {
        return unexpected(IoError::from_os(errno));
    }
    return static_cast<std::size_t>(got);
}

void FileSource::close() {
    if (handle_ != CLOSED) {
        // The descriptor is released even when close reports an error, and a
        // read-only file has nothing left to lose: the result is not needed.
        ::close(static_cast<int>(handle_));
        handle_ = CLOSED;
    }
}

}  // namespace tarvok
