/*
 * Collects the message of an error and of each cause beneath it, outermost first, until a link
 * reports no cause.
 */
#include "tarvok/link/chained_error.h"

namespace tarvok {

std::vector<std::string> chain_messages(const ChainedError& error) {
    std::vector<std::string> messages;
    for (const ChainedError* link = &error; link != nullptr; link = link->cause()) {
        messages.push_back(link->message());
    }
    return messages;
}

}  // namespace tarvok
