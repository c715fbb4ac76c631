#pragma once

// Readable failure output of the update worker's messages in tests: gtest
// finds these next to the message types.

#include <ostream>

#include "shared/worker_message.h"

namespace tarvok {

inline void PrintTo(const Note& note, std::ostream* out) { *out << "Note(\"" << note.text << "\")"; }
inline void PrintTo(const Warning& warning, std::ostream* out) { *out << "Warning(\"" << warning.text << "\")"; }
inline void PrintTo(const ProgressUpdate& update, std::ostream* out) {
    if (update.progress) {
        *out << "Progress(" << update.progress->fraction << ", \"" << update.progress->text << "\")";
    } else {
        *out << "Progress(none)";
    }
}

}  // namespace tarvok
