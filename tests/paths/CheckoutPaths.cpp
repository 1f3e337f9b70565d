#include "CheckoutPaths.h"

#include <mutex>
#include <set>

namespace talvotest {
namespace {

// Every path handed out stays valid until the program ends: call sites
// keep the pointer (search paths, read roots, case tables) as they kept a
// literal. Never freed on purpose; the set stays reachable.
const char* kept(std::string path) {
    static std::mutex lock;
    static auto* paths = new std::set<std::string>;
    std::lock_guard<std::mutex> hold(lock);
    return paths->insert(std::move(path)).first->c_str();
}

const char* below(const char* top, const char* relative) {
    if (relative == nullptr || *relative == '\0') return top;
    return kept(std::string(top) + "/" + relative);
}

}  // namespace

const char* inSource(const char* relative) { return below(sourceDir(), relative); }
const char* inBuild(const char* relative) { return below(buildDir(), relative); }
const char* joined(const char* base, const char* rest) { return kept(std::string(base) + rest); }
const char* joined(const std::string& base, const char* rest) { return kept(base + rest); }

}  // namespace talvotest
