#ifndef SDK_SUBSTRATE_SUBSTRATELOADER_H
#define SDK_SUBSTRATE_SUBSTRATELOADER_H

#include <string>
#include <vector>

namespace sdk {

// What a process is, for the hook libraries' filters: the bundle
// identifiers it runs or has loaded, and its executable's name.
struct HookHost {
    std::vector<std::string> bundles;
    std::string executable;
};

// Loads the hook libraries of a folder the way the substrate does as a
// process starts: each "<Name>.plist" holds a dictionary whose "Filter"
// lists "Bundles" and "Executables"; a library whose filter names the host
// ("lib<Name>.so" or "<Name>.so" beside its property list) is loaded with
// dlopen, which runs its set-up. Libraries load in name order and stay to
// the end of the process. A filter that cannot be read, names nothing of
// the host or has no library is skipped with a log line. Answers the
// names of the libraries loaded.
std::vector<std::string> loadHookLibraries(const std::string& folder, const HookHost& host);

}  // namespace sdk

#endif
