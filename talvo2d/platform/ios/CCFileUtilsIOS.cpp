#include "platform/ios/CCFileUtilsIOS.h"

#include "Foundation/DataQuota.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SDKPaths.h"
#include "FileIO/AtomicWrite.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyList.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

NS_CC_BEGIN

namespace {

// Containers nested deeper than this are not written (a dictionary that
// holds itself would never end).
const int kMaxDepth = 256;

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
    if (object == nullptr || depth > kMaxDepth || budget.over) return false;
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

CCDictionary* CCFileUtilsIOS::createCCDictionaryWithContentsOfFile(const std::string& filename) {
    const std::string fullPath =
        sdk::readablePath(CCFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str()));
    sdk::PlistValue root;
    if (fullPath.empty() || !sdk::readPropertyListFile(fullPath, root) ||
        root.kind != sdk::PlistValue::Kind::Dictionary) {
        return nullptr;
    }
    CCDictionary* dict = new CCDictionary();
    for (const auto& entry : root.entries) addValueToCCDict(entry.first, entry.second, dict);
    return dict;
}

CCArray* CCFileUtilsIOS::createCCArrayWithContentsOfFile(const std::string& filename) {
    const std::string fullPath =
        sdk::readablePath(CCFileUtils::sharedFileUtils()->fullPathForFilename(filename.c_str()));
    CCArray* array = new CCArray();
    array->init();
    sdk::PlistValue root;
    if (!fullPath.empty() && sdk::readPropertyListFile(fullPath, root) &&
        root.kind == sdk::PlistValue::Kind::Array) {
        for (const sdk::PlistValue& item : root.items) addItemToCCArray(item, array);
    }
    return array;
}

namespace {

// A dictionary's XML as the property-list writer lays it out (a tab per
// level, "&", "<" and ">" escaped, empty containers closed at once),
// written straight from the objects in two passes: the first only adds up
// the bytes and stops as soon as they pass what the data folder's quota
// leaves; the second writes them into a buffer of exactly that size. So a
// refusal costs a walk of what fits and no more, however often the
// objects refer to one big string or container, and nothing larger than
// the file that may be written is ever held. Both passes stop too at the
// node limit of a property list that is read back, and at the deadline of
// the call that asked (polled between pieces).
class PlistXmlWriter {
public:
    enum class Stop { None, Quota, Nodes, Deadline };

    PlistXmlWriter(uint64_t limit, uint64_t nodes) : m_limit(limit), m_maxNodes(nodes) {}

    bool write(CCDictionary* dict, std::string& out) {
        if (!pass(dict)) return false;
        const uint64_t size = m_bytes;
        out.clear();
        out.reserve(size_t(size));
        m_out = &out;
        return pass(dict);
    }
    Stop stop() const { return m_stop; }

private:
    // Bytes of work between two looks at the deadline.
    static constexpr uint64_t kPollBytes = uint64_t(1) << 16;

    bool pass(CCDictionary* dict) {
        m_bytes = 0;
        m_nodes = 0;
        m_work = 0;
        put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n");
        dictionary(dict, 0);
        put("</plist>\n");
        return m_stop == Stop::None;
    }

    void halt(Stop why) {
        if (m_stop == Stop::None) m_stop = why;
    }

    void worked(uint64_t bytes) {
        m_work += bytes;
        if (m_work >= kPollBytes) {
            m_work = 0;
            if (sdk::writeDeadlinePassed()) halt(Stop::Deadline);
        }
    }

    // Takes bytes of the file; false once they pass the limit.
    bool take(uint64_t bytes) {
        if (m_stop != Stop::None) return false;
        if (bytes > m_limit - std::min(m_limit, m_bytes)) {
            halt(Stop::Quota);
            return false;
        }
        m_bytes += bytes;
        worked(bytes);
        return m_stop == Stop::None;
    }

    void put(const char* text, size_t length) {
        if (take(length) && m_out) m_out->append(text, length);
    }
    void put(const char* text) { put(text, std::strlen(text)); }

    void indent(int depth) {
        static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        while (depth > 0 && m_stop == Stop::None) {
            const int n = std::min(depth, int(sizeof tabs - 1));
            put(tabs, size_t(n));
            depth -= n;
        }
    }

    // Text escaped, a piece at a time: the first pass counts what the
    // escapes add, the second writes them.
    void escaped(const char* text, size_t length) {
        for (size_t start = 0; start < length && m_stop == Stop::None; start += size_t(kPollBytes)) {
            const size_t n = std::min(length - start, size_t(kPollBytes));
            const char* piece = text + start;
            uint64_t extra = 0;
            for (size_t i = 0; i < n; ++i) {
                const char c = piece[i];
                extra += c == '&' ? 4 : (c == '<' || c == '>') ? 3 : 0;
            }
            if (!take(n + extra) || !m_out) continue;
            if (extra == 0) {
                m_out->append(piece, n);
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                const char c = piece[i];
                if (c == '&') m_out->append("&amp;", 5);
                else if (c == '<') m_out->append("&lt;", 4);
                else if (c == '>') m_out->append("&gt;", 4);
                else m_out->push_back(c);
            }
        }
    }

    // The property list's text ends at a NUL, as the writer's C strings do.
    static size_t textLength(const std::string& text) {
        const void* nul = std::memchr(text.data(), 0, text.size());
        return nul ? size_t(static_cast<const char*>(nul) - text.data()) : text.size();
    }

    bool node() {
        if (m_stop != Stop::None) return false;
        if (m_nodes >= m_maxNodes) {
            halt(Stop::Nodes);
            return false;
        }
        ++m_nodes;
        worked(32);
        return m_stop == Stop::None;
    }

    // Whether object is written at depth (nesting past kMaxDepth and
    // kinds a property list has no form for are left out).
    static bool written(CCObject* object, int depth) {
        return object && depth <= kMaxDepth &&
               (dynamic_cast<CCDictionary*>(object) || dynamic_cast<CCString*>(object) ||
                dynamic_cast<CCArray*>(object));
    }

    void value(CCObject* object, int depth) {
        if (!node()) return;
        if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object)) {
            dictionary(dict, depth);
        } else if (CCString* text = dynamic_cast<CCString*>(object)) {
            indent(depth);
            put("<string>");
            escaped(text->m_sString.data(), textLength(text->m_sString));
            put("</string>\n");
        } else if (CCArray* array = dynamic_cast<CCArray*>(object)) {
            unsigned int count = array->count();
            // Items after a null one are not written.
            for (unsigned int i = 0; i < count; ++i)
                if (array->objectAtIndex(i) == nullptr) count = i;
            bool any = false;
            for (unsigned int i = 0; i < count && !any && m_stop == Stop::None; ++i) {
                any = written(array->objectAtIndex(i), depth + 1);
                worked(8);
            }
            indent(depth);
            if (!any) {
                put("<array/>\n");
                return;
            }
            put("<array>\n");
            for (unsigned int i = 0; i < count && m_stop == Stop::None; ++i) {
                CCObject* item = array->objectAtIndex(i);
                if (written(item, depth + 1)) value(item, depth + 1);
                else worked(8);
            }
            indent(depth);
            put("</array>\n");
        }
    }

    void dictionary(CCDictionary* dict, int depth) {
        const bool keyed = dict && dict->m_eDictType != CCDictionary::kCCDictInt;
        bool any = false;
        CCDictElement* element = nullptr;
        if (keyed) {
            CCDICT_FOREACH(dict, element) {
                if (m_stop != Stop::None) break;
                worked(8);
                if ((any = written(element->getObject(), depth + 1))) break;
            }
        }
        indent(depth);
        if (!any) {
            put("<dict/>\n");
            return;
        }
        put("<dict>\n");
        CCDICT_FOREACH(dict, element) {
            if (m_stop != Stop::None) break;
            if (!written(element->getObject(), depth + 1)) {
                worked(8);
                continue;
            }
            if (!node()) break;
            const std::string key = element->getStrKey();
            indent(depth + 1);
            put("<key>");
            escaped(key.data(), textLength(key));
            put("</key>\n");
            value(element->getObject(), depth + 1);
        }
        indent(depth);
        put("</dict>\n");
    }

    const uint64_t m_limit;
    const uint64_t m_maxNodes;
    uint64_t m_bytes = 0;
    uint64_t m_nodes = 0;
    uint64_t m_work = 0;
    Stop m_stop = Stop::None;
    std::string* m_out = nullptr;
};

}  // namespace

bool CCFileUtilsIOS::writeToFile(CCDictionary* dict, const std::string& fullPath) {
    // Writes go only to the writable folder, and report what happened.
    const std::string target = sdk::writablePath(fullPath);
    if (target.empty()) {
        CCLog("talvo2d: writeToFile: refused to write outside the writable folder: %s", fullPath.c_str());
        return false;
    }
    // The folder is measured once: a folder already at its quota takes no
    // more files, and the serialisation stops once it would hold more
    // than the quota leaves for the file.
    uint64_t room = 0;
    if (!sdk::writableRoomBefore(target, &room)) return false;
    const uint64_t nodes = sdk::PlistPrecheckLimits().maxNodes;
    PlistXmlWriter writer(room, nodes);
    std::string xml;
    if (!writer.write(dict, xml)) {
        if (writer.stop() == PlistXmlWriter::Stop::Deadline) {
            CCLog("talvo2d: writeToFile: gave up writing %s: the call that asked ran out of time", fullPath.c_str());
        } else {
            CCLog("talvo2d: writeToFile: refused to write %s: the dictionary holds more than the %llu bytes or %llu "
                  "entries the data folder's quota leaves",
                  fullPath.c_str(), static_cast<unsigned long long>(room), static_cast<unsigned long long>(nodes));
        }
        return false;
    }
    if (!sdk::writableRoomTaken(target, xml.size()) ||
        !sdk::writeFileAtomically(target, reinterpret_cast<const uint8_t*>(xml.data()), xml.size())) {
        CCLog("talvo2d: writeToFile: could not write %s", fullPath.c_str());
        return false;
    }
    return true;
}

NS_CC_END
