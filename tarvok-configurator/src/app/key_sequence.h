#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "gui/shell_app.h"

namespace tarvok {

// The ten key presses that open the "Debugging" window, in order.
inline constexpr std::array<Key, 10> DEBUGGING_KEY_SEQUENCE{Key::T, Key::G, Key::B, Key::Y, Key::H,
                                                             Key::N, Key::U, Key::J, Key::M, Key::K};

// Follows `events` in their order of arrival from `sequence_index` (how many
// leading entries the latest counted presses have matched). Only presses with
// no modifier held count; auto-repeats count like any press. A counted press
// that is not the next entry starts over at 0 and is not tried as the first
// entry again. Returns true when the whole sequence was completed (at least
// once); `sequence_index` is then 0 unless later events matched again.
bool follow_key_sequence(std::size_t& sequence_index, std::span<const RawEvent> events);

}  // namespace tarvok
