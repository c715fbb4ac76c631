#pragma once

#include <optional>
#include <string>
#include <vector>

#include "text/color32.h"
#include "shared/worker_message.h"

namespace tarvok {

struct LogLine {
    std::string text;
    std::optional<Color32> color;  // none: drawn in the style's normal text colour
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// What the central panel shows of the current or last update run.
struct UpdateLog {
    std::vector<LogLine> lines;
    std::optional<Progress> progress;

    // Applies one worker message. A warning line takes `error_color` (the
    // error text colour of the style current now) and keeps it.
    void apply(const WorkerMessage& message, Color32 error_color);
    // Empties the log and removes the progress.
    void reset();
};

}  // namespace tarvok
