/*
 * Keeps one list of message names for the whole process in a static vector. NameMessages adds
 * entries or overwrites them by message number, and FindMessageName scans the list in order.
 */
#include "platform/message_names.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<MessageName>& Names() {
    static std::vector<MessageName> names;
    return names;
}

}  // namespace

void NameMessages(std::span<const MessageName> names) {
    for (const MessageName& n : names) {
        auto& all = Names();
        const auto same = std::find_if(
            all.begin(), all.end(), [&](const MessageName& m) { return m.message == n.message; });
        // Overwriting in place keeps each message number in the list only once.
        if (same != all.end()) {
            *same = n;
        } else {
            all.push_back(n);
        }
    }
}

const MessageName* FindMessageName(UINT message) {
    for (const MessageName& n : Names()) {
        if (n.message == message) return &n;
    }
    return nullptr;
}
