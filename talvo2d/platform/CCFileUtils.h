#ifndef TALVO2D_PLATFORM_CCFILEUTILS_H
#define TALVO2D_PLATFORM_CCFILEUTILS_H

#include "TypeInfo.h"
#include "platform/CCPlatformMacros.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

NS_CC_BEGIN

class CCArray;
class CCObject;
class CCDictionary;
class CCString;

// The one road from a file name to a file: search paths tried against
// resolution directories after an optional renaming, with every answer
// remembered; whole-file reads; the property-list hooks.
//
// Names that package data or scripts give resolve only inside the roots
// the host fixed at start (sdk/Foundation/PathPolicy.h): the package's
// folders, the application bundle less the settings file, and the
// writable folder. Search paths never add a root: one outside them is
// refused. Absolute names elsewhere and ".." leaving a root are refused
// and logged as missing; reads open only paths inside the roots.
class CC_DLL CCFileUtils : public TypeInfo {
public:
    static CCFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    long getClassTypeInfo() override;
    ~CCFileUtils() override;

    virtual void purgeCachedEntries();
    // A new[] buffer holding the whole file (the caller delete[]s it),
    // its length in *pSize; null (size 0) when the file cannot be read.
    virtual unsigned char* getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize);
    virtual CCString* getFileDataForLua(const char* pszFileName, const char* pszMode);
    virtual unsigned char* getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                              unsigned long* pSize);
    virtual std::string fullPathForFilename(const char* pszFileName);
    // The same for a name that is a key, and may name a file (the texture
    // cache's keys, "__firePngData" among them): its full path when it
    // names a file, else the name itself, and no line about a missing file.
    std::string fullPathForKey(const char* pszKey);
    virtual void loadFilenameLookupDictionaryFromFile(const char* filename);
    virtual void setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict);
    CCDictionary* getFilenameLookupDictionary() const { return m_filenameLookup; }
    virtual const char* fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths();
    virtual std::string getWritablePath() = 0;
    virtual bool isFileExist(const std::string& strFilePath) = 0;
    virtual bool isAbsolutePath(const std::string& strPath);
    virtual void setPopupNotify(bool bNotify);
    virtual bool isPopupNotify();

    void addSearchPath(const char* path);

    // True when fullPath is absolute and, with symbolic links followed,
    // lies inside one of the fixed roots. Safe on any thread.
    bool isPathInsideRoots(const std::string& fullPath);
    // The path as the system opens it (links followed) when it may be
    // read, else "": the answer to open, so that the file checked is the
    // file read.
    std::string readablePath(const std::string& fullPath);
    // The same for a file to write: strictly inside the writable folder.
    std::string writablePath(const std::string& fullPath);
    // The folders (or files) the host fixed as readable beyond the bundle
    // and the writable folder; the package's own folder comes first.
    static std::vector<std::string> fixedReadRoots();
    // The folder that stands for the application bundle (ends in "/").
    virtual std::string getBundleRoot() = 0;

protected:
    CCFileUtils();
    virtual bool init();
    virtual std::string getNewFilename(const char* pszFileName);
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                           const std::string& strFilename);

public:
    virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename);
    virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath);
    virtual CCArray* createCCArrayWithContentsOfFile(const std::string& filename);

protected:
    CCDictionary* m_filenameLookup;
    std::vector<std::string> m_resolutionOrders;
    std::vector<std::string> m_searchPaths;
    std::string m_defaultRootPath;
    std::map<std::string, std::string> m_resolvedPathCache;

    static CCFileUtils* s_sharedFileUtils;
    static bool s_bPopupNotify;

private:
    // fullPathForFilename, saying a missing file or not.
    // sayAbsent: a full path inside the roots that names no file is said
    // too (a reader that is handed such a path says nothing more).
    std::string resolvedPath(const char* pszFileName, bool sayMissing, bool sayAbsent = false);
    // False (with a log line) for an absolute folder outside the roots.
    bool acceptSearchPath(const std::string& path);
    // Guards m_searchPaths against the loader thread's lookups.
    std::mutex m_rootsMutex;
};

NS_CC_END

#endif
