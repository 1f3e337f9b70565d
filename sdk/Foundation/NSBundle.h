#ifndef SDK_FOUNDATION_NSBUNDLE_H
#define SDK_FOUNDATION_NSBUNDLE_H

#include "Foundation/NSValue.h"

#include <string>

// The running program's bundle: its folder is the bundle root
// (sdk::bundleRoot()); its identifier names the program's own defaults
// domain. Info.plist in the bundle folder, when present, is its info
// dictionary.
class NSBundle {
public:
    static NSBundle* mainBundle();
    std::string bundlePath() const;
    std::string resourcePath() const { return bundlePath(); }
    std::string bundleIdentifier() const;
    // Hosts set the identifier of the program they play.
    void setBundleIdentifier(const std::string& identifier);
    // The file's path when it exists in the bundle, "" otherwise. Names
    // that would leave the bundle ("..", absolute) find nothing.
    std::string pathForResourceOfType(const std::string& name, const std::string& extension) const;
    NSDictionary infoDictionary() const;
    NSValue objectForInfoDictionaryKey(const std::string& key) const;

private:
    std::string m_sIdentifier = "com.talvo.TalvoPapers";
};

#endif
