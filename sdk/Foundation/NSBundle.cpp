#include "Foundation/NSBundle.h"

#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"

#include <sys/stat.h>

NSBundle* NSBundle::mainBundle() {
    static NSBundle* bundle = new NSBundle();
    return bundle;
}

std::string NSBundle::bundlePath() const { return sdk::bundleRoot(); }
std::string NSBundle::bundleIdentifier() const { return m_sIdentifier; }
void NSBundle::setBundleIdentifier(const std::string& identifier) { m_sIdentifier = identifier; }

std::string NSBundle::pathForResourceOfType(const std::string& name, const std::string& extension) const {
    std::string file = extension.empty() ? name : name + "." + extension;
    if (file.empty() || file[0] == '/' || file == ".." || file.find("../") != std::string::npos ||
        file.find("/..") != std::string::npos)
        return "";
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
