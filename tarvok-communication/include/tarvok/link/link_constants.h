#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace tarvok {

// Starts every command the host sends and every presence the device sends.
inline constexpr std::array<std::uint8_t, 4> HEADER{'T', 'V', 'O', 'K'};

// Command bytes, host to device.
inline constexpr std::uint8_t CMD_ENTER_BOOTLOADER = 0x07;  // running application: switch to the bootloader
inline constexpr std::uint8_t CMD_ANNOUNCE_UPDATE = 0xFF;   // waiting bootloader: an update follows

// Status byte after the device's header: the bootloader waits for an update.
// Any other value means the application runs.
inline constexpr std::uint8_t STATUS_BOOTLOADER = 0xFF;

// Reply bytes, one per frame.
inline constexpr std::uint8_t REPLY_FRAME_OK = 0x11;
inline constexpr std::uint8_t REPLY_CRC_ERROR = 0x22;

// Deadline of one header wait, counted from its start, and its poll interval.
inline constexpr std::chrono::milliseconds HEADER_TIMEOUT{300};
inline constexpr std::chrono::milliseconds HEADER_POLL_INTERVAL{25};

// Deadline of the status byte, counted from the completed header, and its
// poll interval.
inline constexpr std::chrono::milliseconds STATUS_TIMEOUT{500};
inline constexpr std::chrono::milliseconds STATUS_POLL_INTERVAL{50};

// Line speed of the device (8 data bits, no parity, 1 stop bit).
inline constexpr std::uint32_t BAUD_RATE = 57600;

}  // namespace tarvok
