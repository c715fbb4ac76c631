/*
 * Gives a path's native bytes unchanged, and as display text through lossy_utf8.
 */
#include "platform/native_path.h"

#include "text/utf8.h"

namespace tarvok {

std::string native_path_bytes(const std::filesystem::path& path) { return path.native(); }

std::string native_path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace tarvok
