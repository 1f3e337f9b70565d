#ifndef SDK_FOUNDATION_NSBUNDLE_H
#define SDK_FOUNDATION_NSBUNDLE_H

#include "Foundation/NSValue.h"

#include <map>
#include <string>

// The running program's bundle: its folder is the bundle root
// (sdk::bundleRoot()); its identifier names the program's own defaults
// domain. Info.plist in the bundle folder, when present, is its info
// dictionary.
class NSBundle {
public:
    static NSBundle* mainBundle();
    // The bundle that holds a class's code, found from the address of any
    // function of the class: the folder of the shared library (a loaded
    // plug-in) or of the program the code is in. On the device a loadable
    // bundle is a folder holding its binary and its resources; here the
    // resources are installed beside the library. Bundles live as long as
    // the process. The main bundle when the address is in no file.
    static NSBundle* bundleForClass(const void* codeAddress);
    template <class F>
    static NSBundle* bundleForClass(F* function) {
        return bundleForClass(reinterpret_cast<const void*>(function));
    }
    std::string bundlePath() const;
    std::string resourcePath() const { return bundlePath(); }
    std::string bundleIdentifier() const;
    // Hosts set the identifier of the program they play.
    void setBundleIdentifier(const std::string& identifier);
    // The file's path when it exists in the bundle, "" otherwise. Names
    // that would leave the bundle ("..", absolute) find nothing.
    std::string pathForResourceOfType(const std::string& name, const std::string& extension) const;
    NSDictionary infoDictionary() const;
    // The text of key in the strings table (null or empty: "Localizable")
    // of the first preferred language with a "<language>.lproj" folder
    // in the bundle ("zh-Hans" also answers to "zh"), else of "en.lproj".
    // A key the table lacks gives value, or the key itself when value is
    // empty.
    std::string localizedStringForKeyValueTable(const std::string& key, const std::string& value,
                                                const char* table) const;
    // The language folder that localizedStringForKeyValueTable reads.
    std::string localizationFolder() const;
    // Forgets the tables read so far (after the language changed).
    static void resetLocalizedStrings();
    NSValue objectForInfoDictionaryKey(const std::string& key) const;

private:
    std::string m_sIdentifier = "com.talvo.TalvoPapers";
    std::string m_sPath;  // "" for the main bundle, which follows sdk::bundleRoot()
};

// The text of key in the main bundle's default table.
std::string NSLocalizedString(const std::string& key, const char* comment = nullptr);

namespace sdk {
// Reads a strings table: lines "key" = "value"; with \" \\ \n escapes and
// /* */ or // comments. False (and what was read before the fault)
// when the text is malformed.
bool parseStringsTable(const std::string& text, std::map<std::string, std::string>* out);
}  // namespace sdk

#endif
