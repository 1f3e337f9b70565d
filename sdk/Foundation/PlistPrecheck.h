#ifndef SDK_FOUNDATION_PLISTPRECHECK_H
#define SDK_FOUNDATION_PLISTPRECHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

// libplist (2.2) aborts the process on a string holding a NUL byte and
// recurses once per nesting level of a binary list, so a small hostile
// file can abort or overflow the stack of whoever reads it. Property
// lists here come from downloaded packages, from files scripts wrote and
// from the messaging socket: each is walked by this bounded, non-recursive
// check first, and only what passes reaches the library.
namespace sdk {

struct PlistPrecheckLimits {
    // Containers inside containers; the reader above libplist refuses
    // deeper lists anyway.
    int maxDepth = 256;
    // Nodes the library would build. A binary list may refer to one
    // object many times and the library copies it at each reference, so
    // a few hundred bytes can stand for billions of nodes. The library's
    // time grows faster than the node count, most of all for copies of
    // shared containers (2^14 copied nodes take 0.2 s, 2^17 minutes under
    // the sanitizers), so
    // those copies have a budget of their own.
    uint64_t maxNodes = 1u << 18;
    uint64_t maxCopiedNodes = 1u << 12;
};

// True when the bytes (XML or binary) are safe to hand to libplist: no
// string with a NUL byte (raw or as a character reference), no nesting
// deeper than maxDepth, no reference cycle, no more than maxNodes nodes
// once references are expanded, every binary object inside the file.
// Otherwise false with the reason in *why; *malformed (when given) tells a
// file that is not a well-formed binary list from one that is well formed
// but hostile.
bool plistSafeForParser(const uint8_t* data, size_t length, std::string* why,
                        const PlistPrecheckLimits& limits = PlistPrecheckLimits(), bool* malformed = nullptr);

}  // namespace sdk

#endif
