#include "Foundation/NSBundle.h"

#include "FileIO/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"

#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

NSBundle* NSBundle::mainBundle() {
    static NSBundle* bundle = new NSBundle();
    return bundle;
}

NSBundle* NSBundle::bundleForClass(const void* codeAddress) {
    Dl_info info;
    if (!codeAddress || !dladdr(codeAddress, &info) || !info.dli_fname || !*info.dli_fname) return mainBundle();
    // The program's own code may come back under the name it was started
    // by; the resolved path does not depend on the working folder.
    char resolved[PATH_MAX];
    std::string file = info.dli_fname;
    if (file.find('/') == std::string::npos) {
        const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n <= 0) return mainBundle();
        resolved[n] = 0;
        file = resolved;
    } else if (realpath(file.c_str(), resolved)) {
        file = resolved;
    }
    const std::string folder = sdk::parentDirectory(file);
    if (folder.empty()) return mainBundle();
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<NSBundle>> bundles;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<NSBundle>& b = bundles[folder];
    if (!b) {
        b.reset(new NSBundle());
        b->m_sPath = folder;
        b->m_sIdentifier = "";
    }
    return b.get();
}

std::string NSBundle::bundlePath() const { return m_sPath.empty() ? sdk::bundleRoot() : m_sPath; }
std::string NSBundle::bundleIdentifier() const { return m_sIdentifier; }
void NSBundle::setBundleIdentifier(const std::string& identifier) { m_sIdentifier = identifier; }

std::string NSBundle::pathForResourceOfType(const std::string& name, const std::string& extension) const {
    std::string file = extension.empty() ? name : name + "." + extension;
    if (file.empty() || sdk::leavesFolder(file)) return "";
    std::string path = bundlePath() + "/" + file;
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : "";
}

NSDictionary NSBundle::infoDictionary() const {
    NSValue v;
    if (!sdk::readPropertyListFile(bundlePath() + "/Info.plist", &v) || !v.dictionaryValue()) return NSDictionary();
    return *v.dictionaryValue();
}

NSValue NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    NSDictionary d = infoDictionary();
    auto it = d.find(key);
    return it == d.end() ? NSValue() : it->second;
}
