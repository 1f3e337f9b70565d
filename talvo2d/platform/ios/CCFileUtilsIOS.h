#ifndef TALVO2D_PLATFORM_IOS_CCFILEUTILSIOS_H
#define TALVO2D_PLATFORM_IOS_CCFILEUTILSIOS_H

#include "platform/CCFileUtils.h"

namespace sdk {
struct PlistValue;
}

NS_CC_BEGIN

// The platform half of file access: existence tests against the file
// system (absolute paths) or the application bundle (relative ones), the
// writable folder, and property lists read into and written from the
// engine's containers.
class CC_DLL CCFileUtilsIOS : public CCFileUtils {
public:
    std::string getWritablePath() override;
    bool isFileExist(const std::string& strFilePath) override;
    bool isAbsolutePath(const std::string& strPath) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                   const std::string& strFilename) override;
    CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename) override;
    bool writeToFile(CCDictionary* dict, const std::string& fullPath) override;
    CCArray* createCCArrayWithContentsOfFile(const std::string& filename) override;
    std::string getBundleRoot() override;

    // What stands for the application bundle and the writable folder:
    // the platform's bundle root and writable root, which hosts and tests
    // may set; empty values restore the platform's defaults.
    static void setApplicationRoots(const std::string& bundleRoot, const std::string& documentsRoot);
};

// The four conversions between property-list values and engine values.
void addValueToCCDict(const std::string& key, const sdk::PlistValue& value, CCDictionary* dict);
void addItemToCCArray(const sdk::PlistValue& value, CCArray* array);
void addCCObjectToNSDict(const char* key, CCObject* object, sdk::PlistValue& dict);
void addCCObjectToNSArray(CCObject* object, sdk::PlistValue& array);

NS_CC_END

#endif
