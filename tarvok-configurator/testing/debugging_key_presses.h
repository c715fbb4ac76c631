#pragma once

#include <vector>

#include "app/key_sequence.h"

namespace tarvok {

// The presses of the ten keys that open the "Debugging" window, as the raw
// events of one frame.
inline std::vector<RawEvent> debugging_key_presses() {
    std::vector<RawEvent> events;
    for (Key key : DEBUGGING_KEY_SEQUENCE) {
        events.emplace_back(KeyEvent{.key = key, .physical_key = key, .pressed = true, .modifiers = {}});
    }
    return events;
}

}  // namespace tarvok
