#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "tarvok/link/expected.h"
#include "tarvok/link/io_error.h"

namespace tarvok {

// A source of bytes that the update file reader takes data from: an open
// file in production, anything else in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // One read of the underlying system into `buffer`: the count of bytes
    // delivered (at most buffer.size()), 0 at the end of the input, or the
    // error of the read. A read interrupted by a signal reports the system's
    // EINTR error; callers that need an exact count repeat it.
    virtual expected<std::size_t, IoError> read_some(std::span<std::uint8_t> buffer) = 0;

    // Releases the source. Further reads are not allowed; closing twice is
    // harmless.
    virtual void close() = 0;

    // The number of bytes the source holds, when it is known in advance; a
    // hint for the size of what is read from it, never a limit.
    [[nodiscard]] virtual std::optional<std::uint64_t> size_hint() const { return std::nullopt; }

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource(ByteSource&&) = default;
    ByteSource& operator=(const ByteSource&) = default;
    ByteSource& operator=(ByteSource&&) = default;
};

// A file opened for reading. Closed by close() or, at the latest, when the
// object is destroyed. Move-only.
class FileSource final : public ByteSource {
public:
    // Opens `path` for reading without waiting: the error is the operating
    // system's, or "Not a regular file: " and the kind of the file for one
    // that is neither a regular file nor a directory (a named pipe, a
    // device, a socket), which could keep a reader waiting for ever. A
    // directory opens on Linux; its first read fails.
    static expected<FileSource, IoError> open(const std::filesystem::path& path);

    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    expected<std::size_t, IoError> read_some(std::span<std::uint8_t> buffer) override;
    void close() override;
    // The size of the file when it was opened.
    [[nodiscard]] std::optional<std::uint64_t> size_hint() const override { return size_; }

    [[nodiscard]] bool is_open() const;

    // The system's handle of the open file: a file descriptor on Linux, a
    // HANDLE on Windows, as an integer; CLOSED when there is none.
    using Native = std::intptr_t;
    static constexpr Native CLOSED = -1;
    // The start of the error text for a file that is not a regular file.
    static constexpr const char* NOT_A_FILE = "Not a regular file";

private:
    FileSource(Native handle, std::optional<std::uint64_t> size) : handle_(handle), size_(size) {}

    Native handle_;
    std::optional<std::uint64_t> size_;
};

}  // namespace tarvok
