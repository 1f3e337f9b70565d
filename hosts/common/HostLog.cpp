/*
 * Formats printf-style lines and hands them to NSLog behind one process-wide name, which is "host"
 * until setHostName() replaces it.
 */
#include "HostLog.h"

#include "Foundation/NSLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace host {

namespace {
std::string& name() {
    static std::string s_name = "host";
    return s_name;
}
}  // namespace

void setHostName(const std::string& n) { name() = n; }

const std::string& hostName() { return name(); }

void hostLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The measuring pass uses up ap, so the writing pass needs its own copy.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    // An empty or failed format leaves just the terminator.
    std::vector<char> text(n > 0 ? size_t(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    NSLog("%s: %s", name().c_str(), text.data());
}

}  // namespace host
