/*
 * Turns worker messages into the panel's log: notes and warnings append lines, a warning's colour
 * is fixed when it is applied, and progress updates replace or clear the bar.
 */
#include "shared/update_log.h"

#include <type_traits>

namespace tarvok {

void UpdateLog::apply(const WorkerMessage& message, Color32 error_color) {
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Note>) {
                lines.push_back(LogLine{kind.text, std::nullopt});
            } else if constexpr (std::is_same_v<Kind, Warning>) {
                lines.push_back(LogLine{kind.text, error_color});
            } else {
                progress = kind.progress;
            }
        },
        message);
}

void UpdateLog::reset() {
    std::vector<LogLine>().swap(lines);
    progress.reset();
}

}  // namespace tarvok
