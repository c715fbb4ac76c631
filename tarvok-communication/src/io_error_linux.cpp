// The system's side of IoError on Linux: errno values and strerror_r.
#include "tarvok/link/io_error.h"

#include <cerrno>
#include <cstring>

namespace tarvok {

bool IoError::is_interrupted() const { return kind_ == Kind::Os && code_ == EINTR; }

std::string os_error_description(int code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text;
}

}  // namespace tarvok
