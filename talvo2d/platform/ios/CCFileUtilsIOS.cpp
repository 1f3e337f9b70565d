#include "platform/ios/CCFileUtilsIOS.h"

#include "PropertyList/PropertyList.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

NS_CC_BEGIN

namespace {

std::mutex s_rootsMutex;
std::string s_bundleRoot;
std::string s_documentsRoot;

// Containers nested deeper than this are not written (a dictionary that
// holds itself would never end).
const int kMaxDepth = 256;

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += "/";
    return path;
}

std::string executableFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "/";
    std::string path(buf, size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string defaultDocuments() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/share";
    }
    return base + "/TalvoPapers/Documents/";
}

void makeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return;
        }
    }
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The bundle's answer for a resource: the file inside the bundle root, or
// nothing. Names that climb out of the bundle find nothing.
std::string bundlePath(CCFileUtils* utils, const std::string& directory, const std::string& file) {
    if (file.empty()) return "";
    std::string path = utils->getBundleRoot() + withSlash(directory) + file;
    if (!exists(path) || !utils->isPathInsideRoots(path)) return "";
    return path;
}

}  // namespace

void CCFileUtilsIOS::setApplicationRoots(const std::string& bundleRoot, const std::string& documentsRoot) {
    std::lock_guard<std::mutex> lock(s_rootsMutex);
    s_bundleRoot = withSlash(bundleRoot);
    s_documentsRoot = withSlash(documentsRoot);
}

std::string CCFileUtilsIOS::getBundleRoot() {
    std::lock_guard<std::mutex> lock(s_rootsMutex);
    return s_bundleRoot.empty() ? executableFolder() : s_bundleRoot;
}

std::string CCFileUtilsIOS::getWritablePath() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_rootsMutex);
        path = s_documentsRoot.empty() ? defaultDocuments() : s_documentsRoot;
    }
    makeFolders(path.substr(0, path.size() - 1));
    return path;
}

bool CCFileUtilsIOS::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

bool CCFileUtilsIOS::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    if (strFilePath[0] == '/') return exists(strFilePath);
    size_t slash = strFilePath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : strFilePath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? strFilePath : strFilePath.substr(slash + 1);
    return !bundlePath(this, folder, file).empty();
}

std::string CCFileUtilsIOS::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                               const std::string& strFilename) {
    if (!strDirectory.empty() && strDirectory[0] == '/') {
        std::string path = strDirectory + strFilename;
        if (exists(path) && isPathInsideRoots(path)) return path;
        return "";
    }
    return bundlePath(this, strDirectory, strFilename);
}

void addValueToCCDict(const std::string& key, const sdk::PlistValue& value, CCDictionary* dict) {
    using Kind = sdk::PlistValue::Kind;
    // An empty key cannot live in a dictionary; such an entry is skipped.
    if (key.empty()) return;
    CCObject* object = nullptr;
    if (value.kind == Kind::Dictionary) {
        CCDictionary* child = new CCDictionary();
        for (const auto& entry : value.entries) addValueToCCDict(entry.first, entry.second, child);
        object = child;
    } else if (value.kind == Kind::String) {
        object = new CCString(value.string);
    } else if (value.isNumber()) {
        object = new CCString(value.numberText());
    } else if (value.kind == Kind::Array) {
        CCArray* child = new CCArray();
        child->init();
        for (const sdk::PlistValue& item : value.items) addItemToCCArray(item, child);
        object = child;
    }
    if (object) {
        dict->setObject(object, key);
        object->release();
    }
}

void addItemToCCArray(const sdk::PlistValue& value, CCArray* array) {
    using Kind = sdk::PlistValue::Kind;
    CCObject* object = nullptr;
    if (value.kind == Kind::String) {
        object = new CCString(value.string);
    } else if (value.isNumber()) {
        object = new CCString(value.numberText());
    } else if (value.kind == Kind::Dictionary) {
        CCDictionary* child = new CCDictionary();
        for (const auto& entry : value.entries) addValueToCCDict(entry.first, entry.second, child);
        object = child;
    } else if (value.kind == Kind::Array) {
        CCArray* child = new CCArray();
        child->init();
        for (const sdk::PlistValue& item : value.items) addItemToCCArray(item, child);
        object = child;
    }
    if (object) {
        array->addObject(object);
        object->release();
    }
}

namespace {

bool toPlist(CCObject* object, sdk::PlistValue& out, int depth);

void dictToPlist(CCDictionary* dict, sdk::PlistValue& out, int depth) {
    out = sdk::PlistValue::makeDictionary();
    if (dict == nullptr || dict->m_eDictType == CCDictionary::kCCDictInt) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
        sdk::PlistValue child;
        if (toPlist(element->getObject(), child, depth + 1)) out.entries.emplace_back(element->getStrKey(), child);
    }
}

void arrayToPlist(CCArray* array, sdk::PlistValue& out, int depth) {
    out = sdk::PlistValue::makeArray();
    for (unsigned int i = 0; i < array->count(); ++i) {
        CCObject* item = array->objectAtIndex(i);
        if (item == nullptr) break;
        sdk::PlistValue child;
        if (toPlist(item, child, depth + 1)) out.items.push_back(child);
    }
}

bool toPlist(CCObject* object, sdk::PlistValue& out, int depth) {
    if (object == nullptr || depth > kMaxDepth) return false;
    if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object)) {
        dictToPlist(dict, out, depth);
        return true;
    }
    if (CCString* text = dynamic_cast<CCString*>(object)) {
        out = sdk::PlistValue::makeString(text->getCString());
        return true;
    }
    if (CCArray* array = dynamic_cast<CCArray*>(object)) {
        arrayToPlist(array, out, depth);
        return true;
    }
    return false;
}

}  // namespace

void addCCObjectToNSDict(const char* key, CCObject* object, sdk::PlistValue& dict) {
    sdk::PlistValue child;
    if (key && toPlist(object, child, 0)) dict.entries.emplace_back(key, child);
}

void addCCObjectToNSArray(CCObject* object, sdk::PlistValue& array) {
    sdk::PlistValue child;
    if (toPlist(object, child, 0)) array.items.push_back(child);
}

CCDictionary* CCFileUtilsIOS::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str());
    sdk::PlistValue root;
    if (!isPathInsideRoots(fullPath) || !sdk::readPropertyListFile(fullPath, root) ||
        root.kind != sdk::PlistValue::Kind::Dictionary) {
        return nullptr;
    }
    CCDictionary* dict = new CCDictionary();
    for (const auto& entry : root.entries) addValueToCCDict(entry.first, entry.second, dict);
    return dict;
}

CCArray* CCFileUtilsIOS::createCCArrayWithContentsOfFile(const std::string& filename) {
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str());
    CCArray* array = new CCArray();
    array->init();
    sdk::PlistValue root;
    if (isPathInsideRoots(fullPath) && sdk::readPropertyListFile(fullPath, root) &&
        root.kind == sdk::PlistValue::Kind::Array) {
        for (const sdk::PlistValue& item : root.items) addItemToCCArray(item, array);
    }
    return array;
}

bool CCFileUtilsIOS::writeToFile(CCDictionary* dict, const std::string& fullPath) {
    // Writes go only to the writable folder, and report what happened.
    if (!isWritablePath(fullPath)) {
        CCLog("talvo2d: writeToFile: refused to write outside the writable folder: %s", fullPath.c_str());
        return false;
    }
    sdk::PlistValue root;
    dictToPlist(dict, root, 0);
    bool ok = sdk::writePropertyListFile(fullPath, root);
    if (!ok) CCLog("talvo2d: writeToFile: could not write %s", fullPath.c_str());
    return ok;
}

NS_CC_END
