/*
 * Holds the process-wide verbosity switch, an atomic that threads may read and set without a lock,
 * and shortens texts by it.
 */
#include "Foundation/SDKLogVerbosity.h"

#include <algorithm>
#include <atomic>

namespace sdk {

namespace {
std::atomic<bool> g_verbose{false};
}  // namespace

void setVerboseLog(bool verbose) { g_verbose = verbose; }

bool verboseLog() { return g_verbose; }

std::string logExcerpt(const std::string& text) {
    const size_t kShown = 80;
    const size_t end = std::min(text.find('\n'), kShown);
    if (g_verbose || end >= text.size()) return text;
    // Not inside a UTF-8 character.
    size_t cut = end;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // A three-byte character starting at byte 79 moves the cut from 80 to 79.
    return text.substr(0, cut) + " ... (" + std::to_string(text.size()) + " bytes; --verbose shows them all)";
}

}  // namespace sdk
