#include "platform/ios/CCFileUtilsIOS.h"

#include "Foundation/CallDeadline.h"
#include "Foundation/DataQuota.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/PolicyReads.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SDKPaths.h"
#include "FileIO/AtomicWrite.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyList.h"
#include "Foundation/PropertyListWriter.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

NS_CC_BEGIN

namespace {

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += "/";
    return path;
}

// Taken once when the program is loaded; every existence test of an
// absolute path asks it.
NSFileManager* const s_fileManager = NSFileManager::defaultManager();

bool exists(const std::string& path) { return s_fileManager->fileExistsAtPath(path); }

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
    sdk::setBundleRoot(bundleRoot);
    sdk::setWritableRoot(documentsRoot);
}

std::string CCFileUtilsIOS::getBundleRoot() { return withSlash(sdk::bundleRoot()); }

std::string CCFileUtilsIOS::getWritablePath() {
    // The one folder scripts may write into (the running package's data
    // folder), made on first use. Not the Documents folder: that one holds
    // the packages.
    std::string path = sdk::writableRoot();
    sdk::createDirectories(path);
    return withSlash(path);
}

bool CCFileUtilsIOS::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

bool CCFileUtilsIOS::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    // (A file a package keeps apart exists under the name it shipped.)
    if (strFilePath[0] == '/') return exists(strFilePath) || exists(readablePath(strFilePath));
    size_t slash = strFilePath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : strFilePath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? strFilePath : strFilePath.substr(slash + 1);
    return !bundlePath(this, folder, file).empty();
}

std::string CCFileUtilsIOS::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                               const std::string& strFilename) {
    if (!strDirectory.empty() && strDirectory[0] == '/') {
        std::string path = strDirectory + strFilename;
        const std::string readable = readablePath(path);
        if (!readable.empty() && exists(readable)) return path;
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

// What a serialisation may still take: a lower bound of the bytes its XML
// will hold (contents and tags, without indentation or escapes) and the
// nodes, as many as a property list that is read back may have. Once
// either runs out the serialisation stops, however many times the objects
// refer to one big string or container.
struct Budget {
    uint64_t bytes = UINT64_MAX;
    uint64_t nodes = UINT64_MAX;
    bool over = false;
    bool take(uint64_t b) {
        if (over || nodes == 0 || b > bytes) {
            over = true;
            return false;
        }
        bytes -= b;
        --nodes;
        return true;
    }
};

// The tags around a value in the XML.
const uint64_t kStringTags = sizeof("<string></string>") - 1;
const uint64_t kKeyTags = sizeof("<key></key>") - 1;
const uint64_t kContainerTags = sizeof("<dict></dict>") - 1;

bool toPlist(CCObject* object, sdk::PlistValue& out, int depth, Budget& budget);

void dictToPlist(CCDictionary* dict, sdk::PlistValue& out, int depth, Budget& budget) {
    out = sdk::PlistValue::makeDictionary();
    if (dict == nullptr || dict->m_eDictType == CCDictionary::kCCDictInt) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
        const std::string key = element->getStrKey();
        if (!budget.take(kKeyTags + key.size())) break;
        sdk::PlistValue child;
        if (toPlist(element->getObject(), child, depth + 1, budget)) out.entries.emplace_back(key, std::move(child));
        if (budget.over) break;
    }
}

void arrayToPlist(CCArray* array, sdk::PlistValue& out, int depth, Budget& budget) {
    out = sdk::PlistValue::makeArray();
    for (unsigned int i = 0; i < array->count() && !budget.over; ++i) {
        CCObject* item = array->objectAtIndex(i);
        if (item == nullptr) break;
        sdk::PlistValue child;
        if (toPlist(item, child, depth + 1, budget)) out.items.push_back(std::move(child));
    }
}

bool toPlist(CCObject* object, sdk::PlistValue& out, int depth, Budget& budget) {
    if (object == nullptr || depth > sdk::kPropertyListMaxDepth || budget.over) return false;
    if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object)) {
        if (!budget.take(kContainerTags)) return false;
        dictToPlist(dict, out, depth, budget);
        return true;
    }
    if (CCString* text = dynamic_cast<CCString*>(object)) {
        if (!budget.take(kStringTags + text->m_sString.size())) return false;
        out = sdk::PlistValue::makeString(text->getCString());
        return true;
    }
    if (CCArray* array = dynamic_cast<CCArray*>(object)) {
        if (!budget.take(kContainerTags)) return false;
        arrayToPlist(array, out, depth, budget);
        return true;
    }
    return false;
}

}  // namespace

void addCCObjectToNSDict(const char* key, CCObject* object, sdk::PlistValue& dict) {
    sdk::PlistValue child;
    Budget unbounded;
    if (key && toPlist(object, child, 0, unbounded)) dict.entries.emplace_back(key, child);
}

void addCCObjectToNSArray(CCObject* object, sdk::PlistValue& array) {
    sdk::PlistValue child;
    Budget unbounded;
    if (toPlist(object, child, 0, unbounded)) array.items.push_back(child);
}

namespace {

// A property list a package names, read as the path policy opens it (the
// file checked is the file read, read-only).
bool readPropertyList(const std::string& filename, sdk::PlistValue& root) {
    std::vector<uint8_t> bytes;
    return sdk::readReadableFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str()), bytes,
                                 size_t(64) << 20) &&
           sdk::parsePropertyList(bytes.data(), bytes.size(), root);
}

}  // namespace

CCDictionary* CCFileUtilsIOS::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    sdk::PlistValue root;
    if (!readPropertyList(filename, root) || root.kind != sdk::PlistValue::Kind::Dictionary) {
        return nullptr;
    }
    CCDictionary* dict = new CCDictionary();
    for (const auto& entry : root.entries) addValueToCCDict(entry.first, entry.second, dict);
    return dict;
}

CCArray* CCFileUtilsIOS::createCCArrayWithContentsOfFile(const std::string& filename) {
    CCArray* array = new CCArray();
    array->init();
    sdk::PlistValue root;
    if (readPropertyList(filename, root) && root.kind == sdk::PlistValue::Kind::Array) {
        for (const sdk::PlistValue& item : root.items) addItemToCCArray(item, array);
    }
    return array;
}

namespace {

// The objects as pieces of the platform's one property-list writer, in
// its file layout. Nesting past sdk::kPropertyListMaxDepth and kinds a property list has
// no form for are left out; items of an array after a null one too.
// Every value and every key is a node; the look-ahead that tells an
// empty container is counted as work, so the deadline is polled then too.
bool written(CCObject* object, int depth) {
    return object && depth <= sdk::kPropertyListMaxDepth &&
           (dynamic_cast<CCDictionary*>(object) || dynamic_cast<CCString*>(object) || dynamic_cast<CCArray*>(object));
}

void writeDictionary(sdk::PropertyListWriter& w, CCDictionary* dict, int depth);

void writeObject(sdk::PropertyListWriter& w, CCObject* object, int depth) {
    if (!w.node()) return;
    if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object)) {
        writeDictionary(w, dict, depth);
    } else if (CCString* text = dynamic_cast<CCString*>(object)) {
        w.string(depth, text->m_sString.data(), sdk::PropertyListWriter::textLength(text->m_sString));
    } else if (CCArray* array = dynamic_cast<CCArray*>(object)) {
        unsigned int count = array->count();
        for (unsigned int i = 0; i < count; ++i)
            if (array->objectAtIndex(i) == nullptr) count = i;
        bool any = false;
        for (unsigned int i = 0; i < count && !any && !w.stopped(); ++i) {
            any = written(array->objectAtIndex(i), depth + 1);
            w.worked(8);
        }
        w.openArray(depth, !any);
        if (!any) return;
        for (unsigned int i = 0; i < count && !w.stopped(); ++i) {
            CCObject* item = array->objectAtIndex(i);
            if (written(item, depth + 1)) writeObject(w, item, depth + 1);
            else w.worked(8);
        }
        w.closeArray(depth, false);
    }
}

void writeDictionary(sdk::PropertyListWriter& w, CCDictionary* dict, int depth) {
    const bool keyed = dict && dict->m_eDictType != CCDictionary::kCCDictInt;
    bool any = false;
    CCDictElement* element = nullptr;
    if (keyed) {
        CCDICT_FOREACH(dict, element) {
            if (w.stopped()) break;
            w.worked(8);
            if ((any = written(element->getObject(), depth + 1))) break;
        }
    }
    w.openDictionary(depth, !any);
    if (!any) return;
    CCDICT_FOREACH(dict, element) {
        if (w.stopped()) break;
        if (!written(element->getObject(), depth + 1)) {
            w.worked(8);
            continue;
        }
        if (!w.node()) break;
        const std::string key = element->getStrKey();
        w.key(depth, key.data(), sdk::PropertyListWriter::textLength(key));
        writeObject(w, element->getObject(), depth + 1);
    }
    w.closeDictionary(depth, false);
}

}  // namespace

bool CCFileUtilsIOS::writeToFile(CCDictionary* dict, const std::string& fullPath) {
    // Writes go only to the writable folder, and report what happened.
    const std::string target = sdk::writablePath(fullPath);
    if (target.empty()) {
        CCLog("talvo2d: writeToFile: refused to write outside the writable folder: %s", fullPath.c_str());
        return false;
    }
    // A folder already at its quota takes no more files, and the
    // serialisation stops once it would hold more than the quota leaves
    // for the file.
    uint64_t room = 0;
    if (!sdk::writableRoomBefore(target, &room)) return false;
    const uint64_t nodes = sdk::PlistPrecheckLimits().maxNodes;
    sdk::PropertyListWriter writer(sdk::PropertyListWriter::Layout::Files, room, nodes);
    std::string xml;
    if (!writer.write([dict](sdk::PropertyListWriter& w) { writeDictionary(w, dict, 0); }, xml)) {
        if (writer.stop() == sdk::PropertyListWriter::Stop::Deadline) {
            CCLog("talvo2d: writeToFile: gave up writing %s: the package %s", fullPath.c_str(),
                  sdk::budgetCutWords().c_str());
        } else {
            CCLog("talvo2d: writeToFile: refused to write %s: the dictionary holds more than the %llu bytes or %llu "
                  "entries the data folder's quota leaves",
                  fullPath.c_str(), static_cast<unsigned long long>(room), static_cast<unsigned long long>(nodes));
        }
        return false;
    }
    if (sdk::writeWritableFile(target, reinterpret_cast<const uint8_t*>(xml.data()), xml.size(),
                               sdk::AtomicWriteOptions{}) != sdk::WritableWrite::Written) {
        CCLog("talvo2d: writeToFile: could not write %s", fullPath.c_str());
        return false;
    }
    return true;
}

NS_CC_END
