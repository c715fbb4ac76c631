#include "shared/device_entry.h"

namespace tarvok {

namespace {

using PathIterator = std::filesystem::path::const_iterator;

// Moves `it` past the elements that do not count as components: the empty
// element that a trailing separator leaves and, except at the very start, the
// current-directory element ".". Doubled separators never form an element.
void skip_non_components(PathIterator& it, const PathIterator& end, const PathIterator& begin) {
    const std::filesystem::path::string_type dot(1, '.');
    while (it != end && (it->empty() || (it != begin && it->native() == dot))) {
        ++it;
    }
}

}  // namespace

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    PathIterator ia = a.begin();
    PathIterator ib = b.begin();
    const PathIterator a_begin = a.begin();
    const PathIterator b_begin = b.begin();
    for (;;) {
        skip_non_components(ia, a.end(), a_begin);
        skip_non_components(ib, b.end(), b_begin);
        const bool a_done = ia == a.end();
        const bool b_done = ib == b.end();
        if (a_done || b_done) {
            return a_done && b_done;
        }
        if (ia->native() != ib->native()) {
            return false;
        }
        ++ia;
        ++ib;
    }
}

bool operator==(const DeviceEntry& a, const DeviceEntry& b) {
    return same_path(a.port, b.port) && a.label == b.label && a.other == b.other;
}

}  // namespace tarvok
