#ifndef TALVO_CONFIGTOOLS_TALVOXMLPARSER_H
#define TALVO_CONFIGTOOLS_TALVOXMLPARSER_H

#include "cocoa/CCObject.h"

#include "Foundation/SDKSettingsLimit.h"

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

NS_CC_BEGIN
class CCScriptValue;
NS_CC_END

// Reader of a wallpaper package's configuration: finds the file of a
// wallpaper id under the packages root, decrypts it when it carries the
// encrypted-file marker, parses it, and turns it into the table that the
// package's scene controller receives.
class TalvoXMLParser : public talvo2d::CCObject {
public:
    TalvoXMLParser();
    ~TalvoXMLParser() override;

    static TalvoXMLParser* createWithWallpaperID(const char* wallpaperId, const char* rootPath);
    static TalvoXMLParser* create(const char* path);

    virtual bool initWithFile(const char* path);
    virtual bool initWithWallpaperID(const char* wallpaperId, const char* rootPath);

    std::string getPathOfXMLWithID(const char* wallpaperId);
    std::string getStringFromFile(const std::string& path);
    std::string getScriptByType(const std::string& kind);
    // The shared type script of a resource kind, under the packages root.
    std::string typeScriptPath(const std::string& kind);
    std::string parsePathOfFileBean(const tinyxml2::XMLElement* bean);

    // The script table: [resource list, header], or null.
    talvo2d::CCScriptValue* parseXML();
    talvo2d::CCScriptValue* parseWallpaperSource(const tinyxml2::XMLElement* bean);
    std::string getDisplayMode();
    bool parseItemData(const tinyxml2::XMLElement* bean);
    talvo2d::CCScriptValue* parseResourceList(const tinyxml2::XMLElement* list);
    talvo2d::CCScriptValue* parseResourceBean(const tinyxml2::XMLElement* bean);
    talvo2d::CCScriptValue* parseResourceBeanToParam(const tinyxml2::XMLElement* bean);
    talvo2d::CCScriptValue* parseFileProperty(const tinyxml2::XMLElement* property);
    static bool isEmptyString(talvo2d::CCScriptValue* value);
    static double stringToNumber(const std::string& text);
    // Whether text is a number as a whole (spaces around it aside).
    static bool isNumber(const std::string& text);
    static std::string numberToString(double number);

    // The stored form of a file reference turned into the package's
    // disguised file name (without the packages root).
    static std::string disguisedPath(const std::string& stored);

    const std::string& getRootPath() const { return rootPath; }
    // Every file path the configuration names, as parsePathOfFileBean
    // answers it (absolute, inside the root; paths that leave the root
    // are left out): what the package reads. Known before parseXML reads
    // any of them.
    std::vector<std::string> fileReferences() const;

    // Budgets of a downloaded configuration, from the settings file:
    // "talvo.config_size_limit" bytes of text (1 MiB by default) and
    // "talvo.config_resource_limit" resources (1000). Past either the
    // configuration is refused whole.
    static sdk::SettingsLimit& configurationSizeLimit();
    static sdk::SettingsLimit& resourceLimit();

private:
    // Logged, and kept for the host's summary under the package's id.
    void reportProblem(const std::string& text);
    // A number of a resource (its iscale, layer, position, ...) given as
    // a text that is none: said once, with the configuration's line.
    static const char* binaryKind(const std::string& text);
    bool slideWord(const tinyxml2::XMLElement* property, const char* value);
    void warnIfNotANumber(const tinyxml2::XMLElement* property, const char* name, const std::string& value);
    // A picture or script the configuration names that is not there.
    void reportIfMissing(const char* what, const std::string& path, const std::string& stored);

    tinyxml2::XMLDocument* xmlDoc;
    std::string rootPath;
    std::string packageId;
    std::string configPath;
    // The resources left out for a type the parser does not know, in the
    // order met: said when they leave nothing to show.
    std::vector<std::string> unknownTypes;
};

#endif
