// The filter texts that both platforms' dialogs show.

#include <fmt/format.h>

#include "platform/file_dialog.h"

namespace tarvok {

// Each extension becomes "*." plus the extension, in order, with one space between: {"png", "jpg"}
// gives "*.png *.jpg", "*" gives "*.*", and an empty list gives "".
std::string filter_patterns(const FileFilter& filter) {
    std::string patterns;
    for (const std::string& extension : filter.extensions) {
        if (!patterns.empty()) {
            patterns += ' ';
        }
        patterns += "*.";
        patterns += extension;
    }
    return patterns;
}

std::string filter_description(const FileFilter& filter) {
    return fmt::format("{} ({})", filter.name, filter_patterns(filter));
}

}  // namespace tarvok
