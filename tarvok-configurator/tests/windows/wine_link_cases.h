#pragma once

// The updates that the Windows build runs over COM ports under wine while
// the Linux side plays the device on pseudo-terminals (wine_sim_device.cpp
// on Linux, update_over_com_test.cpp on Windows). Both sides take the frames
// and the expected bytes from here, so they agree on every byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "update_file_text.h"

namespace tarvok::wine_link {

using Bytes = std::vector<std::uint8_t>;

// A whole update through a running application that switches to its
// bootloader; frames of several sizes, one larger than a pseudo-terminal's
// buffer takes at once.
inline constexpr std::string_view SWITCHING_APP_PORT = "COM7";
// A bootloader that accepts the first frame and stays silent after the
// second: the read of the reply runs into the port time-out.
inline constexpr std::string_view SILENT_BOOTLOADER_PORT = "COM8";

// The frames of the update file both runs use: 0, 8, 300 and 5000 data bytes.
inline constexpr std::array<std::size_t, 4> FRAME_LENGTHS{0, 8, 300, 5000};

inline Bytes frame_data(std::size_t index) {
    Bytes data(FRAME_LENGTHS[index]);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(index * 31 + i * 7 + (i >> 8));
    }
    return data;
}

// One frame as it goes over the line: the length, high byte first, then the data.
inline Bytes frame_on_wire(std::size_t index) {
    const Bytes data = frame_data(index);
    Bytes bytes{static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size() & 0xFF)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The update file: four hex digits of each frame's length, then its data.
inline std::string update_file_text() {
    std::vector<Bytes> frames;
    for (std::size_t k = 0; k < FRAME_LENGTHS.size(); ++k) {
        frames.push_back(frame_data(k));
    }
    return tarvok::update_file_text(frames, tarvok::HexCase::Upper);
}

inline std::uint64_t total_wire_bytes() {
    std::uint64_t total = 0;
    for (const std::size_t length : FRAME_LENGTHS) {
        total += length + 2;
    }
    return total;
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline const Bytes ENTER_BOOTLOADER{'T', 'V', 'O', 'K', 0x07};
inline const Bytes ANNOUNCE_UPDATE{'T', 'V', 'O', 'K', 0xFF};

// What the switching application's device must receive: the enter-bootloader
// command, the announce command, then every frame.
inline Bytes switching_app_received() {
    Bytes bytes = ENTER_BOOTLOADER;
    append(bytes, ANNOUNCE_UPDATE);
    for (std::size_t k = 0; k < FRAME_LENGTHS.size(); ++k) {
        append(bytes, frame_on_wire(k));
    }
    return bytes;
}

// What the silent bootloader must receive: the announce command and the
// first two frames, after which the host gives up.
inline Bytes silent_bootloader_received() {
    Bytes bytes = ANNOUNCE_UPDATE;
    append(bytes, frame_on_wire(0));
    append(bytes, frame_on_wire(1));
    return bytes;
}

}  // namespace tarvok::wine_link
