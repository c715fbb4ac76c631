// The hidden key sequence that opens the "Debugging" window.

#include "app/key_sequence.h"

#include "app/configurator_app.h"
#include "shared/fatal.h"

namespace tarvok {

namespace {

// A press that takes part in the sequence: a key event, pressed, no modifier
// held. The press of a modifier or lock key itself (Shift, Ctrl, Alt, Super,
// Caps Lock...) is no key of the sequence's keyboard at all and is skipped,
// whether or not it sets a modifier flag.
const KeyEvent* counted_press(const RawEvent& event) {
    const auto* key = std::get_if<KeyEvent>(&event);
    if (key == nullptr || !key->pressed || key->modifiers.any() || key->key == Key::Modifier) {
        return nullptr;
    }
    return key;
}

}  // namespace

bool follow_key_sequence(std::size_t& sequence_index, std::span<const RawEvent> events) {
    bool completed = false;
    std::size_t index = sequence_index;
    for (const RawEvent& event : events) {
        const KeyEvent* press = counted_press(event);
        if (press == nullptr) {
            continue;
        }
        if (index >= DEBUGGING_KEY_SEQUENCE.size()) {
            fatal_fault("Key sequence index out of range");
        }
        if (press->key == DEBUGGING_KEY_SEQUENCE[index]) {
            ++index;
            if (index == DEBUGGING_KEY_SEQUENCE.size()) {
                completed = true;
                index = 0;
            }
        } else {
            // The wrong key is not tried against the first entry again.
            index = 0;
        }
        sequence_index = index;
    }
    return completed;
}

void ConfiguratorApp::key_sequence_hook(GuiContext& /*ctx*/, const RawInput& input) {
    if (follow_key_sequence(sequence_index, input.events)) {
        show_debugging = true;
    }
}

}  // namespace tarvok
