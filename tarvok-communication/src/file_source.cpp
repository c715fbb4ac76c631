// The file source's part that is the same on every system.
#include <utility>

#include "tarvok/link/byte_source.h"

namespace tarvok {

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
