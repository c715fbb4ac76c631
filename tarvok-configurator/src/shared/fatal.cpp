#include "shared/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tarvok {

void fatal_fault(std::string_view message) {
    // Unbuffered writes straight to the stream; nothing else is flushed or
    // cleaned up before the abort.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarvok
