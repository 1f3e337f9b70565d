#include "support/user_default/CCUserDefault.h"

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaultStore.h"

#include <cstdlib>
#include <memory>
#include <tinyxml2.h>
#include <unistd.h>

NS_CC_BEGIN

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
bool CCUserDefault::m_sbIsFilePathInitialized = false;

namespace {

// The old file is the engine's own, so a large one is not ours to read.
constexpr size_t kMaxXMLBytes = size_t(16) << 20;

using sdk::PlistValue;

// The old XML file read for one lookup; the document is released when
// the lookup's user is done with it.
struct XMLLookup {
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    tinyxml2::XMLElement* node = nullptr;
};

// Writes the document back (indented) over the old file, atomically.
void saveXML(tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc.Print(&printer);
    const std::string& path = CCUserDefault::getXMLFilePath();
    platform::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(printer.CStr()),
                             static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

XMLLookup getXMLNodeForKey(const char* pKey) {
    XMLLookup result;
    if (!pKey || !CCUserDefault::isXMLFileExist()) return result;
    // Read directly: the caches folder lies outside the roots that the
    // file utilities open for package names, and this fixed path is the
    // engine's own.
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(CCUserDefault::getXMLFilePath(), bytes, kMaxXMLBytes)) {
        platform::logLine("can not read xml file");
        return result;
    }
    auto doc = std::make_unique<tinyxml2::XMLDocument>();
    doc->Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    tinyxml2::XMLElement* root = doc->RootElement();
    if (!root) {
        platform::logLine("read root node error");
        return result;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (!node) {
        // Every key has moved: the old store is done.
        ::unlink(CCUserDefault::getXMLFilePath().c_str());
        return result;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::string(node->Value()) == pKey) break;
    }
    result.doc = std::move(doc);
    result.node = node;
    return result;
}

void deleteNode(XMLLookup& lookup) {
    if (!lookup.doc || !lookup.node) return;
    lookup.doc->DeleteNode(lookup.node);
    lookup.node = nullptr;
    saveXML(*lookup.doc);
}

// The text content of an entry, or null when it has none.
const char* entryText(const XMLLookup& lookup) {
    if (!lookup.node || !lookup.node->FirstChild()) return nullptr;
    return lookup.node->FirstChild()->Value();
}

UserDefaultStore& store() {
    static std::unique_ptr<UserDefaultStore> s_store;
    std::string path = CCUserDefault::getStoreFilePath();
    if (!s_store || s_store->path() != path) s_store.reset(new UserDefaultStore(path));
    return *s_store;
}

PlistValue makeBool(bool b) {
    PlistValue v;
    v.kind = PlistValue::Kind::Boolean;
    v.boolean = b;
    return v;
}
PlistValue makeInteger(int64_t n) {
    PlistValue v;
    v.kind = PlistValue::Kind::Integer;
    v.integer = n;
    return v;
}
PlistValue makeReal(double d) {
    PlistValue v;
    v.kind = PlistValue::Kind::Real;
    v.real = d;
    return v;
}

// A stored value read as a number, the way the platform's numbers and
// strings answer (text is read as a decimal number).
double numberOf(const PlistValue& v) {
    switch (v.kind) {
        case PlistValue::Kind::Boolean: return v.boolean ? 1 : 0;
        case PlistValue::Kind::Integer: return static_cast<double>(v.integer);
        case PlistValue::Kind::Real: return v.real;
        case PlistValue::Kind::String: return std::atof(v.string.c_str());
        default: return 0;
    }
}

bool boolOf(const PlistValue& v) {
    if (v.kind == PlistValue::Kind::String) {
        // Text answers true when it starts with Y, y, T, t or a non-zero digit.
        const char* s = v.string.c_str();
        while (*s == ' ' || *s == '\t' || *s == '\n') ++s;
        if (*s == '+' || *s == '-') ++s;
        while (*s == '0') ++s;
        return *s == 'Y' || *s == 'y' || *s == 'T' || *s == 't' || (*s >= '1' && *s <= '9');
    }
    return numberOf(v) != 0;
}

bool refuseNullKey(const char* pKey) {
    if (pKey) return false;
    refuseInput("CCUserDefault: the key must not be null");
    return true;
}

}  // namespace

CCUserDefault::CCUserDefault() {}

CCUserDefault::~CCUserDefault() {}

void CCUserDefault::purgeSharedUserDefault() {
    // The instance holds no state: forgetting it loses nothing.
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
}

CCUserDefault* CCUserDefault::sharedUserDefault() {
    initXMLFilePath();
    if (!m_spUserDefault) m_spUserDefault = new CCUserDefault();
    return m_spUserDefault;
}

void CCUserDefault::initXMLFilePath() {
    if (m_sbIsFilePathInitialized) return;
    m_sFilePath = platform::cachesDirectory() + "/" + "UserDefault.xml";
    m_sbIsFilePathInitialized = true;
}

const std::string& CCUserDefault::getXMLFilePath() { return m_sFilePath; }

bool CCUserDefault::isXMLFileExist() {
    if (m_sFilePath.empty()) return false;
    FILE* fp = std::fopen(m_sFilePath.c_str(), "r");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

bool CCUserDefault::createXMLFile() { return false; }

std::string CCUserDefault::getStoreFilePath() {
    return CCFileUtils::sharedFileUtils()->getWritablePath() + "UserDefault.plist";
}

// ---- getters ----

bool CCUserDefault::getBoolForKey(const char* pKey) { return getBoolForKey(pKey, false); }

bool CCUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    if (lookup.node) {
        if (const char* text = entryText(lookup)) {
            bool ret = std::string(text) == "true";
            setBoolForKey(pKey, ret);
            flush();
            return ret;
        }
        deleteNode(lookup);
    }
    const PlistValue* v = store().find(pKey);
    return v ? boolOf(*v) : defaultValue;
}

int CCUserDefault::getIntegerForKey(const char* pKey) { return getIntegerForKey(pKey, 0); }

int CCUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    if (lookup.node) {
        if (const char* text = entryText(lookup)) {
            int ret = std::atoi(text);
            setIntegerForKey(pKey, ret);
            flush();
            return ret;
        }
        deleteNode(lookup);
    }
    const PlistValue* v = store().find(pKey);
    if (!v) return defaultValue;
    if (v->kind == PlistValue::Kind::String) return std::atoi(v->string.c_str());
    return saturateToInt32(numberOf(*v));
}

float CCUserDefault::getFloatForKey(const char* pKey) { return getFloatForKey(pKey, 0.0f); }

float CCUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    if (lookup.node) {
        if (const char* text = entryText(lookup)) {
            float ret = static_cast<float>(std::atof(text));
            setFloatForKey(pKey, ret);
            flush();
            return ret;
        }
        deleteNode(lookup);
    }
    const PlistValue* v = store().find(pKey);
    return v ? static_cast<float>(numberOf(*v)) : defaultValue;
}

double CCUserDefault::getDoubleForKey(const char* pKey) { return getDoubleForKey(pKey, 0.0); }

double CCUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    if (lookup.node) {
        if (const char* text = entryText(lookup)) {
            double ret = std::atof(text);
            setDoubleForKey(pKey, ret);
            flush();
            return ret;
        }
        deleteNode(lookup);
    }
    const PlistValue* v = store().find(pKey);
    return v ? numberOf(*v) : defaultValue;
}

std::string CCUserDefault::getStringForKey(const char* pKey) { return getStringForKey(pKey, ""); }

std::string CCUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    if (refuseNullKey(pKey)) return defaultValue;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    if (lookup.node) {
        if (const char* text = entryText(lookup)) {
            std::string ret = text;
            setStringForKey(pKey, ret);
            flush();
            return ret;
        }
        deleteNode(lookup);
    }
    const PlistValue* v = store().find(pKey);
    if (!v) return defaultValue;
    if (v->kind == PlistValue::Kind::String) return v->string;
    if (v->isNumber()) return v->numberText();
    return defaultValue;
}

// ---- setters ----

void CCUserDefault::setBoolForKey(const char* pKey, bool value) {
    if (refuseNullKey(pKey)) return;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    deleteNode(lookup);
    store().set(pKey, makeBool(value));
}

void CCUserDefault::setIntegerForKey(const char* pKey, int value) {
    if (refuseNullKey(pKey)) return;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    deleteNode(lookup);
    store().set(pKey, makeInteger(value));
}

void CCUserDefault::setFloatForKey(const char* pKey, float value) {
    if (refuseNullKey(pKey)) return;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    deleteNode(lookup);
    store().set(pKey, makeReal(static_cast<double>(value)));
}

void CCUserDefault::setDoubleForKey(const char* pKey, double value) {
    if (refuseNullKey(pKey)) return;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    deleteNode(lookup);
    store().set(pKey, makeReal(value));
}

void CCUserDefault::setStringForKey(const char* pKey, const std::string& value) {
    if (refuseNullKey(pKey)) return;
    XMLLookup lookup = getXMLNodeForKey(pKey);
    deleteNode(lookup);
    store().set(pKey, PlistValue::makeString(value));
}

void CCUserDefault::flush() { store().reload(); }

NS_CC_END
