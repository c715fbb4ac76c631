/*
 * Debug text for ListingError: its description quoted inside braces that are doubled for fmt.
 */
#include "platform/port_listing.h"

#include <fmt/format.h>

namespace tarvok {

std::string ListingError::debug_text() const {
    return fmt::format("ListingError {{ description: \"{}\" }}", description_);
}

}  // namespace tarvok
