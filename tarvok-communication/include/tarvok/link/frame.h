#pragma once

#include <cstdint>
#include <vector>

namespace tarvok {

// The bytes of one record of an update file, 0 to 65535 of them, sent to the
// bootloader exactly as decoded.
using Frame = std::vector<std::uint8_t>;

// The frames of one update file in file order, one per record.
using FrameList = std::vector<Frame>;

}  // namespace tarvok
