/*
 * Scans a folder for property lists and, for each in name order, reads its filter, matches it
 * against the host, finds the library and loads it. A failure at one step skips that library
 * alone, so the later ones still get their turn.
 */
#include "Substrate/SubstrateLoader.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKPropertyList.h"

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace sdk {

namespace {

// A missing key or a value that is not an array matches nothing.
bool listNames(const NSDictionary& filter, const char* key, const std::vector<std::string>& wanted) {
    auto it = filter.find(key);
    if (it == filter.end() || !it->second.arrayValue()) return false;
    for (const NSValue& v : *it->second.arrayValue())
        if (std::find(wanted.begin(), wanted.end(), v.stringValue()) != wanted.end()) return true;
    return false;
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> loadHookLibraries(const std::string& folder, const HookHost& host) {
    std::vector<std::string> loaded;
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string file = e->d_name;
            // The size test leaves out a file called just ".plist", whose name would be empty;
            // "Foo.plist" gives "Foo".
            if (file.size() > 6 && file.compare(file.size() - 6, 6, ".plist") == 0)
                names.push_back(file.substr(0, file.size() - 6));
        }
        closedir(dir);
    } else {
        NSLog("Substrate: no hook folder %s", folder.c_str());
        return loaded;
    }
    // readdir promises no order, so sorting makes the load order repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        NSValue plist;
        std::string error;
        const NSDictionary* filter = nullptr;
        if (readPropertyListFile(folder + "/" + name + ".plist", &plist, &error) && plist.dictionaryValue()) {
            auto it = plist.dictionaryValue()->find("Filter");
            if (it != plist.dictionaryValue()->end()) filter = it->second.dictionaryValue();
        }
        if (!filter) {
            NSLog("Substrate: %s has no filter it can read, not loaded", name.c_str());
            continue;
        }
        const NSDictionary& f = *filter;
        // A match in either list is enough; a mismatch is passed over silently.
        if (!listNames(f, "Bundles", host.bundles) && !listNames(f, "Executables", {host.executable})) continue;
        std::string library;
        // The "lib" spelling wins when both files exist.
        for (const std::string& candidate : {folder + "/lib" + name + ".so", folder + "/" + name + ".so"})
            if (library.empty() && isFile(candidate)) library = candidate;
        if (library.empty()) {
            NSLog("Substrate: %s has no library beside its filter", name.c_str());
            continue;
        }
        // The handle is not kept or closed, so the library stays loaded. RTLD_NOW makes unresolved
        // functions fail here instead of at their first call.
        if (!dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            NSLog("Substrate: %s could not be loaded: %s", name.c_str(), dlerror());
            continue;
        }
        NSLog("Substrate: loaded %s", name.c_str());
        loaded.push_back(name);
    }
    return loaded;
}

}  // namespace sdk
