#include "update/port_name.h"

#include <fmt/format.h>

#include <cstdint>

#include "platform/native_path.h"
#include "text/utf8.h"

namespace tarvok {

namespace {

// Characters that are shown as an escape rather than as themselves: the
// control characters and a few that are invisible or join with their
// neighbour (no-break space, soft hyphen, combining marks, zero-width and
// direction marks, line and paragraph separators, the byte order mark).
bool shown_escaped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0xFEFF;
}

void append_escaped(std::string& out, std::string_view bytes, std::size_t at, const Utf8Step& step) {
    const char32_t c = step.code_point;
    switch (c) {
        case U'\0': out += "\\0"; return;
        case U'\t': out += "\\t"; return;
        case U'\n': out += "\\n"; return;
        case U'\r': out += "\\r"; return;
        case U'"': out += "\\\""; return;
        case U'\\': out += "\\\\"; return;
        default: break;
    }
    if (shown_escaped(c)) {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    } else {
        out.append(bytes.substr(at, step.length));
    }
}

}  // namespace

std::string port_name_text(const std::filesystem::path& port) {
    return lossy_utf8(native_path_bytes(port));
}

std::string quoted_port_name(const std::filesystem::path& port) {
    const std::string bytes = native_path_bytes(port);
    std::string quoted = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_utf8_step(bytes, at);
        if (step.valid) {
            append_escaped(quoted, bytes, at, step);
        } else {
            for (std::size_t i = 0; i < step.length; ++i) {
                quoted += fmt::format("\\x{:02X}", static_cast<std::uint8_t>(bytes[at + i]));
            }
        }
        at += step.length;
    }
    quoted += '"';
    return quoted;
}

}  // namespace tarvok
