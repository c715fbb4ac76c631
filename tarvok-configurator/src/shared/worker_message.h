#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tarvok {

// The value and caption of the progress bar.
struct Progress {
    float fraction = 0.0F;  // 0 to 1
    std::string text;
    friend bool operator==(const Progress&, const Progress&) = default;
};

// A log line without a colour of its own.
struct Note {
    std::string text;
    friend bool operator==(const Note&, const Note&) = default;
};
// A log line drawn in the error text colour of the style current when applied.
struct Warning {
    std::string text;
    friend bool operator==(const Warning&, const Warning&) = default;
};
// Replaces the progress bar, or removes it when empty.
struct ProgressUpdate {
    std::optional<Progress> progress;
    friend bool operator==(const ProgressUpdate&, const ProgressUpdate&) = default;
};

// A message from the update worker to the GUI.
using WorkerMessage = std::variant<Note, Warning, ProgressUpdate>;

}  // namespace tarvok
