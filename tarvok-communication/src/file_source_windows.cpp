// The file source on Windows: a file HANDLE, kept as its integer value
// (INVALID_HANDLE_VALUE is CLOSED).
#include <windows.h>

#include <algorithm>
#include <string>

#include "tarvok/link/byte_source.h"

namespace tarvok {

namespace {

HANDLE handle_of(FileSource::Native native) { return reinterpret_cast<HANDLE>(native); }

}  // namespace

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
        return unexpected(IoError::other(std::string(FileSource::NOT_A_FILE) +
                                         (type == FILE_TYPE_PIPE   ? ": a pipe"
                                          : type == FILE_TYPE_CHAR ? ": a character device"
                                                                   : "")));
    }
    std::optional<std::uint64_t> size;
    if (LARGE_INTEGER bytes{}; GetFileSizeEx(handle, &bytes) && bytes.QuadPart >= 0) {
        size = static_cast<std::uint64_t>(bytes.QuadPart);
    }
    return FileSource(reinterpret_cast<Native>(handle), size);
}

expected<std::size_t, IoError> FileSource::read_some(std::span<std::uint8_t> buffer) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_of(handle_), buffer.data(), wanted, &got, nullptr)) {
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
        CloseHandle(handle_of(handle_));
        handle_ = CLOSED;
    }
}

}  // namespace tarvok
