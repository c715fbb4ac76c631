#include "tarvok/link/error_link.h"

namespace tarvok {

std::vector<std::string> chain_messages(const ErrorLink& error) {
    std::vector<std::string> messages;
    for (const ErrorLink* link = &error; link != nullptr; link = link->cause()) {
        messages.push_back(link->message());
    }
    return messages;
}

}  // namespace tarvok
