/*
 * Reads a file through the system's own handle, a Windows HANDLE or a POSIX descriptor chosen at
 * compile time. open returns either an open source or an IoError built from the system's error
 * code. read_some then fills the front of a buffer and returns the count, with 0 meaning there is
 * no more data. Moves pass the handle on and leave kClosed behind, so exactly one object ever
 * closes it.
 */
#include "byte_source.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvok {

#ifdef _WIN32

namespace {
// Marks a source that holds no handle; close, the moves and is_open all compare against this
// value.
const FileSource::Native kClosed = INVALID_HANDLE_VALUE;
}

expected<FileSource, IoError> FileSource::open(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return unexpected(IoError::from_os(static_cast<int>(GetLastError())));
    }
    return FileSource(handle);
}

expected<std::size_t, IoError> FileSource::read_some(std::span<std::uint8_t> buffer) {
    // ReadFile takes a DWORD count, so one call asks for at most 2^30 bytes; a larger buffer is
    // only partly filled by a single call.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), wanted, &got, nullptr)) {
        const DWORD code = GetLastError();
        // A pipe whose writer has gone, or the end of the file, ends the data like a 0-byte read
        // instead of being reported as an error.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
            return 0;
        }
        return unexpected(IoError::from_os(static_cast<int>(code)));
    }
    return static_cast<std::size_t>(got);
}

void FileSource::close() {
    if (handle_ != kClosed) {
        CloseHandle(handle_);
        handle_ = kClosed;
    }
}

#else

namespace {
const FileSource::Native kClosed = -1;
}

expected<FileSource, IoError> FileSource::open(const std::filesystem::path& path) {
    // When a signal interrupts open it fails with EINTR, and the loop tries again; any other
    // failure is returned at once.
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            return FileSource(fd);
        }
        if (errno != EINTR) {
            return unexpected(IoError::from_os(errno));
        }
    }
}

expected<std::size_t, IoError> FileSource::read_some(std::span<std::uint8_t> buffer) {
    const ssize_t got = ::read(handle_, buffer.data(), buffer.size());
    if (got < 0) {
        return unexpected(IoError::from_os(errno));
    }
    return static_cast<std::size_t>(got);
}

void FileSource::close() {
    if (handle_ != kClosed) {
        // The descriptor is released even when close reports an error, and a
        // read-only file has nothing left to lose: the result is not needed.
        ::close(handle_);
        handle_ = kClosed;
    }
}

#endif

FileSource::FileSource(FileSource&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    // Without this check a self-move would close the handle and then take kClosed from itself,
    // leaving the source closed.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

FileSource::~FileSource() { close(); }

bool FileSource::is_open() const { return handle_ != kClosed; }

}  // namespace tarvok
