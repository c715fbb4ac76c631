#include "update/port_name.h"

#include <fmt/format.h>

#include <cstdint>

namespace tarvok {

namespace {

// One step through UTF-8 text: a valid character, or the bytes of a maximal
// invalid subpart (a lead byte and the continuation bytes that fitted it
// before the sequence broke off, or a lone byte that cannot start one).
struct Utf8Step {
    std::size_t length = 0;  // bytes taken
    bool valid = false;
    char32_t code_point = 0;  // when valid
};

bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

Utf8Step next_step(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return {1, true, lead};
    }
    std::size_t needed = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    char32_t value = 0;
    if (in_range(lead, 0xC2, 0xDF)) {
        needed = 1;
        value = lead & 0x1F;
    } else if (in_range(lead, 0xE0, 0xEF)) {
        needed = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            second_low = 0xA0;
        } else if (lead == 0xED) {
            second_high = 0x9F;  // no surrogates
        }
    } else if (in_range(lead, 0xF0, 0xF4)) {
        needed = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            second_low = 0x90;
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        return {1, false, 0};
    }
    for (std::size_t i = 1; i <= needed; ++i) {
        const bool fits = at + i < bytes.size() && (i == 1 ? in_range(byte(i), second_low, second_high)
                                                           : in_range(byte(i), 0x80, 0xBF));
        if (!fits) {
            return {i, false, 0};
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {needed + 1, true, value};
}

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

std::string path_bytes(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

std::string lossy_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_step(bytes, at);
        if (step.valid) {
            text.append(bytes.substr(at, step.length));
        } else {
            text += "\xEF\xBF\xBD";
        }
        at += step.length;
    }
    return text;
}

std::string port_name_text(const std::filesystem::path& port) { return lossy_text(path_bytes(port)); }

std::string quoted_port_name(const std::filesystem::path& port) {
    const std::string bytes = path_bytes(port);
    std::string quoted = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_step(bytes, at);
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
