/*
 * Turns file names into full paths and reads whole files or zip entries into memory, through one
 * shared object that sharedFileUtils makes on demand. A relative name is renamed by the lookup
 * table, then joined with each search path and resolution directory in turn until a file is found,
 * and the hit is cached under the name as it was asked for. An absolute name skips the search and
 * is checked against the policy's roots instead. getFileData resolves first and then reads through
 * the policy layer, and getFileDataForLua wraps its result; getFileDataFromZip takes its archive
 * from ZipUtils. The property-list methods are empty here and get their behaviour from a subclass.
 */
#include "platform/CCFileUtils.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/DebugTrace.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/InputCheck.h"
#include "support/zip_support/ZipUtils.h"

#include "Foundation/PackageContract.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/PolicyReads.h"

#include <unzip.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <typeinfo>
#include <vector>

NS_CC_BEGIN

namespace {

// Whole-file reads larger than this are refused: every caller holds the
// file in memory at once.
const unsigned long kMaxFileBytes = 512ul << 20;

}  // namespace

CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;
bool CCFileUtils::s_bPopupNotify = true;

// The pointer is stored before init runs, so code inside init that asks for the shared object gets
// this one and does not build another. init is called from here and not from the constructor
// because a virtual call made in a base constructor would not reach a subclass's override.
CCFileUtils* CCFileUtils::sharedFileUtils() {
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new CCFileUtilsIOS();
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

// Setting the pointer to null makes the next sharedFileUtils call build a fresh object, with
// default search paths, no renaming table and an empty cache. The popup flag is static and
// survives. Pointers to the old object are dangling after this.
void CCFileUtils::purgeFileUtils() {
    TALVO_TRACE("CCFileUtils purgeFileUtils");
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

CCFileUtils::CCFileUtils() : m_filenameLookup(nullptr) {}

// Gives back the one reference that setFilenameLookupDictionary took.
CCFileUtils::~CCFileUtils() { CC_SAFE_RELEASE(m_filenameLookup); }

// The hash is worked out once, on the first call. It names CCFileUtils itself and not the type of
// the object, so a subclass that does not override this reports the same id.
long CCFileUtils::getClassTypeInfo() {
    static const long id = static_cast<long>(getHashCodeByString(typeid(CCFileUtils).name()));
    return id;
}

// m_defaultRootPath is copied into the search list here, so a subclass has to set it before this
// runs. The empty resolution entry means "no resolution directory", which lets files lying
// directly in a search path be found.
bool CCFileUtils::init() {
    m_searchPaths.push_back(m_defaultRootPath);
    m_resolutionOrders.push_back("");
    return true;
}

// Hits stay cached until this is called: changing the search paths, resolution order or renaming
// table does not touch them, so a name found earlier keeps its old answer.
void CCFileUtils::purgeCachedEntries() {
    TALVO_TRACE("CCFileUtils purgeCachedEntries");
    m_resolvedPathCache.clear();
}

bool CCFileUtils::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

void CCFileUtils::setPopupNotify(bool bNotify) { s_bPopupNotify = bNotify; }

bool CCFileUtils::isPopupNotify() { return s_bPopupNotify; }

// An empty answer from the policy means refused, so this test and readablePath cannot disagree
// about a path.
bool CCFileUtils::isPathInsideRoots(const std::string& fullPath) { return !sdk::readablePath(fullPath).empty(); }

std::string CCFileUtils::readablePath(const std::string& fullPath) { return sdk::readablePath(fullPath); }

std::string CCFileUtils::writablePath(const std::string& fullPath) { return sdk::writablePath(fullPath); }

std::vector<std::string> CCFileUtils::fixedReadRoots() { return sdk::readRoots(); }

// A search path is only a way to find files inside the roots: one outside
// them would find nothing, and a script that adds "/" hopes it does.
bool CCFileUtils::acceptSearchPath(const std::string& path) {
    // Both callers put the default root before a relative folder first, so a path that is still
    // relative here means the default root is not absolute itself; it is let through unchecked.
    if (!isAbsolutePath(path) || sdk::isReadableFolder(path)) return true;
    CCLog("talvo2d: search path refused (outside the package's folders): %s", path.c_str());
    return false;
}

// The whole name is the key, folders included: an entry for "a.png" does not rename "ui/a.png".
// The result is not looked up again, and an empty replacement is ignored. The name must not be
// null.
std::string CCFileUtils::getNewFilename(const char* pszFileName) {
    TALVO_TRACE("CCFileUtils getNewFilename %s", pszFileName);
    std::string name = pszFileName;
    if (m_filenameLookup) {
        CCString* renamed = dynamic_cast<CCString*>(m_filenameLookup->objectForKey(name));
        if (renamed && renamed->length() > 0) name = renamed->getCString();
    }
    return name;
}

// The resolution directory goes between the name's own folder and its last part: "img/hero.png"
// with "hd/" and search path "/app/" gives "/app/img/hd/hero.png". The pieces are simply joined,
// so each folder has to bring its own trailing slash.
std::string CCFileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    CCLogTrace("CCFileUtils getPathForFilename %s %s %s", filename.c_str(), resolutionDirectory.c_str(),
          searchPath.c_str());
    std::string file = filename;
    std::string dir;
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        dir = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + dir + resolutionDirectory, file);
}

// An empty result tells resolvedPath to go on to the next candidate.
std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                            const std::string& strFilename) {
    TALVO_TRACE("CCFileUtils getFullPathForDirectoryAndFilename %s %s", strDirectory.c_str(), strFilename.c_str());
    std::string path = strDirectory + strFilename;
    if (!isFileExist(path)) return "";
    return path;
}

// A relative name that is found nowhere comes back unchanged, so a non-empty result does not prove
// that the file exists.
std::string CCFileUtils::fullPathForFilename(const char* pszFileName) {
    CCAssert(pszFileName != nullptr, "CCFileUtils: Invalid path");
    return resolvedPath(pszFileName, true, true);
}

std::string CCFileUtils::fullPathForKey(const char* pszKey) { return resolvedPath(pszKey, false); }

namespace {

// Named with the package and the script line that asked, when a script
// did; then it may be the cause of the script's error that follows (the
// sprite it did not get), and is said beside it.
// The disguised name of the name's last part ("sand.qjb" for
// "sand.png.png"), when a file lies under it beside the name, readable;
// else "". A script that names a file in its configuration's stored form
// asks for a name no file has.
std::string disguisedBeside(const char* name) {
    const std::string path = name;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = path.substr(dir.size());
    const std::string disguised = sdk::package::disguisedPath(base);
    if (disguised == base) return "";
    CCFileUtils* utils = CCFileUtils::sharedFileUtils();
    const std::string candidate = dir + disguised;
    // fullPathForKey is used because it stays silent: fullPathForFilename would report a second
    // missing file and come back into sayNoFile.
    const std::string found = utils->isAbsolutePath(candidate) ? candidate : utils->fullPathForKey(candidate.c_str());
    // A failed search returns the candidate as it was given, so a result that is not absolute
    // counts as not found.
    if (!utils->isAbsolutePath(found) || !utils->isPathInsideRoots(found) || !utils->isFileExist(found)) return "";
    return disguised;
}

void sayNoFile(const char* name) {
    CCLog("%stalvo2d: fullPathForFilename: No file found at %s. Possible missing file.", authorPlace().c_str(), name);
    const std::string beside = disguisedBeside(name);
    // The remark about the package's folders is left out for an absolute name, because no folder
    // was searched for it.
    noteAuthorMishap(std::string("the file ") + name + " is missing" +
                         (name[0] == '/' ? "" : " (it is in none of the package's folders)") +
                         (beside.empty() ? ""
                                         : ": a package's files lie under their disguised names: " + beside +
                                               " lies beside it, and a script names a file as it lies"),
                     name);
}

}  // namespace

// Returns "" for null and for an absolute path outside the roots, the path itself for an absolute
// one inside them even when no file is there, the full path for a relative name that is found, and
// otherwise the name unchanged.
std::string CCFileUtils::resolvedPath(const char* pszFileName, bool sayMissing, bool sayAbsent) {
    if (pszFileName == nullptr) return "";
    std::string name = pszFileName;
    if (isAbsolutePath(name)) {
        if (!isPathInsideRoots(name)) {
            if (sayMissing) sayNoFile(pszFileName);
            return "";
        }
        // A full path is not searched, but one that names no file (a name
        // given in the wrong case) is said as a missing name is.
        if (sayAbsent && !isFileExist(name)) sayNoFile(pszFileName);
        TALVO_TRACE("Return absolute path( %s ) directly.", pszFileName);
        return name;
    }
    CCLogTrace("CCFileUtils fullPathForFilename %s", pszFileName);
    auto cached = m_resolvedPathCache.find(name);
    if (cached != m_resolvedPathCache.end()) return cached->second;

    const std::string searched = getNewFilename(pszFileName);
    // Search paths take priority over resolutions. With paths A/ and B/ and resolutions "hd/" and
    // "", the order is A/hd/, A/, B/hd/, B/, so a plain file in A hides an hd file in B.
    for (const std::string& searchPath : m_searchPaths) {
        for (const std::string& resolution : m_resolutionOrders) {
            std::string candidate = getPathForFilename(searched, resolution, searchPath);
            if (candidate.empty()) continue;
            // The key is the name before renaming, matching the lookup above. Misses are not
            // stored, so a file that appears later can still be found, at the price of a full
            // search for each miss.
            m_resolvedPathCache[name] = candidate;
            return candidate;
        }
    }
    if (sayMissing) sayNoFile(pszFileName);
    return name;
}

// Puts the renamed file name in the folder of the relative file: "btn.png" beside "ui/menu.plist"
// gives "ui/btn.png". Nothing is searched or checked for existence. The characters belong to the
// CCString made here, so the caller must not free them and should copy them to keep them.
const char* CCFileUtils::fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile) {
    TALVO_TRACE("CCFileUtils fullPathFromRelativeFile %s %s", pszFilename, pszRelativeFile);
    std::string relative = pszRelativeFile ? pszRelativeFile : "";
    size_t slash = relative.rfind('/');
    std::string result = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    result += getNewFilename(pszFilename ? pszFilename : "");
    CCString* text = CCString::create(result);
    return text->getCString();
}

void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    TALVO_TRACE("CCFileUtils setSearchResolutionsOrder begin");
    bool haveDefault = false;
    m_resolutionOrders.clear();
    for (std::string entry : searchResolutionsOrder) {
        if (entry.empty()) haveDefault = true;
        // The entry is later joined directly to the file name, so "hd" has to become "hd/". An
        // empty entry stays empty, as a slash would turn it into a folder.
        if (!entry.empty() && entry.back() != '/') entry += "/";
        m_resolutionOrders.push_back(entry);
        TALVO_TRACE("CCFileUtils setSearchResolutionsOrder %s", entry.c_str());
    }
    // Without an empty entry, files outside the resolution directories would no longer be found;
    // it goes last so that the caller's choices win.
    if (!haveDefault) m_resolutionOrders.push_back("");
    TALVO_TRACE("CCFileUtils setSearchResolutionsOrder end");
}

// The entry joins the end of the order, so it is tried after those already there, including the
// empty one from init. Null counts as an empty entry.
void CCFileUtils::addSearchResolutionsOrder(const char* order) {
    TALVO_TRACE("CCFileUtils addSearchResolutionsOrder %s", order ? order : "");
    m_resolutionOrders.push_back(order ? order : "");
}

const std::vector<std::string>& CCFileUtils::getSearchResolutionsOrder() {
    TALVO_TRACE("CCFileUtils getSearchResolutionsOrder");
    return m_resolutionOrders;
}

const std::vector<std::string>& CCFileUtils::getSearchPaths() {
    TALVO_TRACE("CCFileUtils getSearchPaths");
    return m_searchPaths;
}

void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    TALVO_TRACE("CCFileUtils setSearchPaths");
    std::lock_guard<std::mutex> lock(m_rootsMutex);
    bool haveDefault = false;
    m_searchPaths.clear();
    for (const std::string& entry : searchPaths) {
        // Relative entries hang below the default root: with "/app/" as root, "res" becomes
        // "/app/res/", and an empty entry becomes the root itself.
        std::string path = isAbsolutePath(entry) ? entry : m_defaultRootPath + entry;
        if (!path.empty() && path.back() != '/') path += "/";
        if (path == m_defaultRootPath) haveDefault = true;
        if (acceptSearchPath(path)) m_searchPaths.push_back(path);
    }
    // The default root is added last when the caller left it out, so the package's own files stay
    // reachable but rank below the given paths.
    if (!haveDefault) m_searchPaths.push_back(m_defaultRootPath);
}

void CCFileUtils::addSearchPath(const char* path_) {
    std::string path = path_ ? path_ : "";
    TALVO_TRACE("CCFileUtils addSearchPath %s", path.c_str());
    if (!isAbsolutePath(path)) path = m_defaultRootPath + path;
    if (!path.empty() && path.back() != '/') path += "/";
    if (!acceptSearchPath(path)) return;
    std::lock_guard<std::mutex> lock(m_rootsMutex);
    m_searchPaths.push_back(path);
}

// The new table is retained before the old one is released, so passing the table already in use
// cannot destroy it. Null turns renaming off.
void CCFileUtils::setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict) {
    TALVO_TRACE("CCFileUtils setFilenameLookupDictionary");
    CC_SAFE_RETAIN(pFilenameLookupDict);
    CC_SAFE_RELEASE(m_filenameLookup);
    m_filenameLookup = pFilenameLookupDict;
}

void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char* filename) {
    TALVO_TRACE("CCFileUtils loadFilenameLookupDictionaryFromFile %s", filename ? filename : "");
    if (filename == nullptr) return;
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    CCDictionary* dict = createCCDictionaryWithContentsOfFile(fullPath);
    if (dict == nullptr) return;
    CCDictionary* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"));
    CCString* version = metadata ? dynamic_cast<CCString*>(metadata->objectForKey("version")) : nullptr;
    // Without the metadata and its version the table stays as it was.
    if (version == nullptr) {
        TALVO_TRACE("talvo2d: ERROR: Invalid filenameLookup dictionary version: %ld. Filename: %s", 0L, filename);
    } else if (version->intValue() != 1) {
        TALVO_TRACE("talvo2d: ERROR: Invalid filenameLookup dictionary version: %ld. Filename: %s",
                 static_cast<long>(version->intValue()), filename);
    } else {
        // A version 1 file without a "filenames" dictionary passes null here, which clears the
        // current table.
        setFilenameLookupDictionary(dynamic_cast<CCDictionary*>(dict->objectForKey("filenames")));
    }
    // Must come after the setter: "filenames" belongs to dict, and the setter's retain is what
    // keeps it alive past this release.
    dict->release();
}

unsigned char* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize) {
    TALVO_TRACE("CCFileUtils getFileData %s", pszFileName ? pszFileName : "");
    CCAssert(pszFileName != nullptr && pszMode != nullptr && pSize != nullptr, "Invalid parameters.");
    // Repeats the assertion's test, since an assertion may be compiled to nothing.
    if (pszFileName == nullptr || pszMode == nullptr || pSize == nullptr) return nullptr;
    *pSize = 0;
    // A read never writes: a mode that would write, create or truncate is
    // refused before anything is opened.
    if (!sdk::isReadOnlyMode(pszMode)) {
        CCLog("talvo2d: getFileData: refused the mode \"%s\" for %s: a read opens read-only", pszMode, pszFileName);
        return nullptr;
    }
    // The file the policy checked is the one read, opened read-only; a
    // name found nowhere is not tried relative to the working folder.
    std::vector<uint8_t> bytes;
    unsigned char* buffer = nullptr;
    if (sdk::readReadableFile(resolvedPath(pszFileName, true), bytes, kMaxFileBytes)) {
        // An empty file gets a one-byte buffer with a size of 0, so null is left to mean failure
        // alone.
        buffer = new unsigned char[bytes.empty() ? 1 : bytes.size()];
        if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
        *pSize = bytes.size();
    }
    if (buffer == nullptr) {
        std::string msg = std::string("Get data from file(") + pszFileName + ") failed!";
        TALVO_TRACE("%s", msg.c_str());
    }
    return buffer;
}

CCString* CCFileUtils::getFileDataForLua(const char* pszFileName, const char* pszMode) {
    TALVO_TRACE("CCFileUtils getFileDataForLua %s", pszFileName ? pszFileName : "");
    unsigned long size = 0;
    unsigned char* data = getFileData(pszFileName, pszMode, &size);
    if (data == nullptr) return nullptr;
    // The file buffer has no closing zero, so the bytes are copied into one a byte longer. The
    // string is built without a length and therefore ends at the first zero byte: ten bytes with a
    // zero at offset 4 give a length of 4.
    unsigned char* text = new unsigned char[size + 1];
    std::memcpy(text, data, size);
    text[size] = 0;
    CCString* result = new CCString(reinterpret_cast<const char*>(text));
    CCLogTrace("[LOAD FILE LUA] Loaded file length: %d", static_cast<int>(result->length()));
    // The caller gets no reference of its own and must retain the string to keep it.
    result->autorelease();
    delete[] data;
    delete[] text;
    return result;
}

unsigned char* CCFileUtils::getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                               unsigned long* pSize) {
    TALVO_TRACE("CCFileUtils getFileDataFromZip %s %s", pszZipFilePath ? pszZipFilePath : "",
             pszFileName ? pszFileName : "");
    if (pSize) *pSize = 0;
    if (pszZipFilePath == nullptr || pszFileName == nullptr || pszZipFilePath[0] == '\0' || pSize == nullptr) {
        return nullptr;
    }
    unzFile zip = ZipUtils::openReadableArchive(pszZipFilePath);
    if (zip == nullptr) return nullptr;
    unsigned char* buffer = nullptr;
    // The loop runs once; it exists so that every break still reaches unzClose below.
    do {
        // The 1 asks minizip for a case-sensitive match.
        if (unzLocateFile(zip, pszFileName, 1) != UNZ_OK) break;
        char name[260];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // Checked before the allocation, so the size stated in the archive cannot ask for more
        // than 512 MiB. The limit also keeps the size within an int, which the casts and the
        // comparison below depend on.
        if (info.uncompressed_size > kMaxFileBytes) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        buffer = new unsigned char[info.uncompressed_size > 0 ? info.uncompressed_size : 1];
        int read = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(info.uncompressed_size));
        // A read that comes back short (or fails) is a damaged entry: no
        // part of it is handed out. The closing call also checks the CRC.
        int closed = unzCloseCurrentFile(zip);
        if (read != static_cast<int>(info.uncompressed_size) || closed != UNZ_OK) {
            CCLog("the file size is wrong");
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        *pSize = info.uncompressed_size;
    } while (false);
    unzClose(zip);
    return buffer;
}

// Null makes loadFilenameLookupDictionaryFromFile stop and leave the table alone. A subclass that
// overrides this must return a reference the caller owns, because that method releases it.
CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string&) { return nullptr; }

// Reports failure and writes nothing until a subclass overrides it.
bool CCFileUtils::writeToFile(CCDictionary*, const std::string&) { return false; }

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string&) { return nullptr; }

NS_CC_END
