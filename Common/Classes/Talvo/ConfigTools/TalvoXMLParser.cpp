/*
 * Reads a wallpaper package's configuration, plain or encrypted XML, and turns it into script
 * values: an array holding the list of resource entries and then a header object. The create
 * functions load the document; parseXML then walks from the source bean to the resource list,
 * turning each resource bean into a param object and a text record, and those into an entry with
 * its script text. initWithWallpaperID sets rootPath, packageId and configPath first, because path
 * building and problem reports use them. A resource of an unknown type is skipped, while a wrong
 * first bean or too long a list makes parseXML return null.
 */
#include "TalvoXMLParser.h"
#include "Foundation/PackageContract.h"

#include "AESCipher.h"
#include "CipherLog.h"
#include "Foundation/SDKLogVerbosity.h"
#include "Foundation/PackageOwner.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/PathPolicy.h"
#include "ParserKeys.h"
#include "Foundation/SDKSettings.h"
#include "Foundation/SDKSettingsLimit.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>

using namespace talvo2d;
using tinyxml2::XMLElement;

namespace {

// A missing element or attribute gives an empty string, so callers can compare the result without
// a null check but cannot tell missing from empty.
const char* attr(const XMLElement* e, const char* name) {
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

// Compares the name attribute, not the element's tag; a null element or one without a name matches
// nothing.
bool nameIs(const XMLElement* e, const char* name) {
    const char* n = e ? e->Attribute(dXMLAttrName) : nullptr;
    return n && std::strcmp(n, name) == 0;
}

// Passes a C string, so a text with a zero byte in it is cut there.
CCScriptValue* str(const std::string& s) { return CCScriptValue::createString(s.c_str()); }

// stat follows symbolic links, so a link to a regular file counts; a folder does not.
bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path property of a file bean as the configuration spells it.
const char* storedPathOf(const XMLElement* bean) {
    // Returns the first path property unchecked, for messages and for noticing a file at all;
    // parsePathOfFileBean is the one that checks and resolves. The pointer is into the XML
    // document and lives only as long as that does.
    for (const XMLElement* p = bean ? bean->FirstChildElement(dXMLNodeProperty) : nullptr; p;
         p = p->NextSiblingElement(dXMLNodeProperty))
        if (nameIs(p, dXMLNamePath)) return attr(p, dXMLAttrValue);
    return "";
}

// A key the record lacks gives an empty string.
std::string recordText(CCScriptValue* record, const char* key) {
    CCScriptValue* v = record->getValueOfKey(key);
    return v ? v->toString() : "";
}

}  // namespace

// A configuration costs parse time, log lines and a scene node with a
// script per resource, all on the thread that draws; packages are
// downloaded, so both its size and its resource count are bounded.
sdk::SettingsLimit& TalvoXMLParser::configurationSizeLimit() {
    // A function static, so all parsers share one limit object, built on first use.
    static sdk::SettingsLimit limit("talvo.config_size_limit");
    return limit;
}

sdk::SettingsLimit& TalvoXMLParser::resourceLimit() {
    static sdk::SettingsLimit limit("talvo.config_resource_limit");
    return limit;
}

TalvoXMLParser::TalvoXMLParser() : xmlDoc(nullptr) {}

TalvoXMLParser::~TalvoXMLParser() {
    CCLogTrace("-- ~TalvoXMLParser");
    // The elements belong to the document, so XMLElement pointers taken from this parser end here.
    delete xmlDoc;
    xmlDoc = nullptr;
}

TalvoXMLParser* TalvoXMLParser::createWithWallpaperID(const char* wallpaperId, const char* rootPath) {
    // With nothrow a failed allocation gives null, which the test below sends down the same path
    // as a failed init; deleting null does nothing.
    TalvoXMLParser* parser = new (std::nothrow) TalvoXMLParser();
    if (parser && parser->initWithWallpaperID(wallpaperId, rootPath)) {
        // Autoreleased only after a successful init, so that the failure path can delete the
        // parser directly. A caller that keeps the parser must retain it.
        parser->autorelease();
        return parser;
    }
    CCLog("parser init error");
    delete parser;
    return nullptr;
}

// Makes a parser from a file path alone. No package id or root folder is set, so its problems are
// logged but not recorded for a package, and the file is parsed as it is, without decryption.
TalvoXMLParser* TalvoXMLParser::create(const char* path) {
    TalvoXMLParser* parser = new (std::nothrow) TalvoXMLParser();
    if (parser && parser->initWithFile(path)) {
        parser->autorelease();
        return parser;
    }
    delete parser;
    return nullptr;
}

bool TalvoXMLParser::initWithFile(const char* path) {
    // Drops the document of an earlier init, which would otherwise leak.
    delete xmlDoc;
    // The first argument has entities such as &amp; decoded; the second keeps whitespace in texts
    // as written.
    xmlDoc = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    // Through the file utilities, so that the file is one inside the roots
    // (a name found nowhere is not tried in the working folder).
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path ? path : "", "rb", &size);
    if (!data) return false;
    const bool parsed = xmlDoc->Parse(reinterpret_cast<const char*>(data), size) == tinyxml2::XML_SUCCESS;
    // Parse works on its own copy of the bytes, so the buffer can go before the document is used.
    delete[] data;
    return parsed;
}

bool TalvoXMLParser::initWithWallpaperID(const char* wallpaperId, const char* root) {
    delete xmlDoc;
    xmlDoc = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
    rootPath = root ? root : "";
    packageId = wallpaperId ? wallpaperId : "";
    // Needs rootPath from above, and must itself come before the first reportProblem, whose texts
    // name configPath.
    configPath = getPathOfXMLWithID(wallpaperId);
    const std::string text = getStringFromFile(configPath);
    if (text.empty()) {
        CCLog("XML_ERROR empty string");
        reportProblem("its configuration " + configPath +
                      " holds no text (empty, unreadable, or encrypted with another key)");
        return false;
    }
    // Measures the decrypted text, not the file. A text of exactly the limit still passes.
    if (text.size() > configurationSizeLimit().value()) {
        CCLog("XML_ERROR configuration of %zu bytes is over the limit of %llu", text.size(),
              static_cast<unsigned long long>(configurationSizeLimit().value()));
        reportProblem("its configuration " + configPath + " is over the limit of " +
                      std::to_string(configurationSizeLimit().value()) + " bytes (talvo.config_size_limit)");
        return false;
    }
    if (xmlDoc->Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        const std::string where = "line " + std::to_string(xmlDoc->ErrorLineNum()) + ", " + xmlDoc->ErrorName();
        CCLog("XML_ERROR parse failed: %s, %s", configPath.c_str(), where.c_str());
        reportProblem("its configuration " + configPath + " is not well-formed XML (" + where + ")");
        return false;
    }
    CCLogTrace("XML_SUCCESS");
    return true;
}

void TalvoXMLParser::reportProblem(const std::string& text) {
    // The preview's and the host's parsers alike: whoever shows the
    // package says why it does not play as meant.
    CCLog("package %s: %s", packageId.c_str(), text.c_str());
    // A parser made by create has no package id, so there is no package to record the problem
    // under and the log line is all.
    if (!packageId.empty()) sdk::package::reportProblem(packageId, text);
}

std::string TalvoXMLParser::getPathOfXMLWithID(const char* wallpaperId) {
    CCLogTrace("rootPath = %s", rootPath.c_str());
    return sdk::package::configPath(rootPath, wallpaperId ? wallpaperId : "");
}

// Returns a file's text, decrypting it if it starts with AESEncryptPrefix. A missing file, a
// missing key and a failed decryption all give an empty string, so the caller has to word its
// message for each of these causes.
std::string TalvoXMLParser::getStringFromFile(const std::string& path) {
    CCLogTrace("getStringFromFile begin : %s ", path.c_str());
    unsigned long size = 0;
    unsigned char* buffer = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    // The bytes as text, never past the end of the buffer.
    const std::string head = buffer ? std::string(reinterpret_cast<const char*>(buffer), size > 256 ? 256 : size)
                                    : std::string();
    CCLogTrace("fileString fileConst %s", sdk::logExcerpt(head).c_str());
    if (!buffer) return std::string();
    const size_t prefix = std::strlen(AESEncryptPrefix);
    // The size is tested first so that memcmp does not read past the end of a file shorter than
    // the prefix.
    if (size >= prefix && std::memcmp(buffer, AESEncryptPrefix, prefix) == 0) {
        const std::string key = sdk::Settings::shared().stringForKey(AESDecryptKey);
        std::string result;
        if (key.empty()) {
            CCLog("the configuration key is missing from the settings file");
        } else {
            // Done before Decrypt, so that the cipher's own lines about this file already reach
            // the engine log.
            routeCipherLogToEngine();
            char* out = nullptr;
            // The buffer is passed whole, with the prefix still at its start.
            unsigned long n =
                sharedAESCipher()->Decrypt(reinterpret_cast<const char*>(buffer), size, key.c_str(), out);
            if (n != 0 && out) result = out;  // up to the first zero byte
            // The cipher's output is released with free, unlike the file buffer, which needs
            // delete[]. If nothing was produced, out is still null and free ignores it.
            std::free(out);
        }
        delete[] buffer;
        return result;
    }
    delete[] buffer;
    // A plain file is read a second time, as a string; the first read only served to look for the
    // prefix and to log an excerpt.
    CCString* text = CCString::createWithContentsOfFile(path.c_str());
    if (!text) return std::string();
    return text->getCString();
}

std::string TalvoXMLParser::typeScriptPath(const std::string& kind) {
    // rootPath is joined without a separator, so it has to end with a slash: the root /p/ and the
    // kind k give /p/script/local/script_type_k.qjm.
    return rootPath + "script/local/" + "script_type_" + kind + ".qjm";
}

std::string TalvoXMLParser::getScriptByType(const std::string& kind) {
    const std::string path = typeScriptPath(kind);
    // A missing file is reported but not treated as fatal: reading goes on, and the entry gets
    // whatever text comes back, an empty one if nothing can be read.
    if (!isFile(path)) reportProblem("the shared type script " + path + " is missing");
    return getStringFromFile(path);
}

std::string TalvoXMLParser::disguisedPath(const std::string& stored) { return sdk::package::disguisedPath(stored); }

// Resolves the first path property of a bean to a full path. An empty result means there was no
// bean, no path property or a refused name; a refusal has already been reported here, so callers
// need not report it again.
std::string TalvoXMLParser::parsePathOfFileBean(const XMLElement* bean) {
    if (!bean) return std::string();
    for (const XMLElement* p = bean->FirstChildElement(dXMLNodeProperty); p;
         p = p->NextSiblingElement(dXMLNodeProperty)) {
        if (!nameIs(p, dXMLNamePath)) continue;
        const std::string stored = attr(p, dXMLAttrValue);
        // Package paths stay inside the packages root: an absolute path or
        // one that climbs with ".." is refused.
        if (sdk::leavesFolder(stored)) {
            CCLog("filePath refused (leaves the packages root): %s", stored.c_str());
            reportProblem("its configuration " + configPath + " names " + stored +
                          ", which leaves the packages root: refused");
            return std::string();
        }
        // A name the read set refuses (a ".." part, even one that stays
        // inside the root) reads nothing, so it names nothing here either.
        const sdk::package::PackagePath canonical = sdk::package::canonicalPath(stored);
        if (!stored.empty() && !canonical.ok()) {
            CCLog("filePath refused (%s): %s", canonical.refused.c_str(), stored.c_str());
            reportProblem("its configuration " + configPath + " names " + stored + ", which is refused (" +
                          canonical.refused + "); it reads nothing");
            return std::string();
        }
        // The disguise is applied last, because the checks above judge the name as the
        // configuration spells it.
        std::string path = rootPath + disguisedPath(stored);
        CCLogTrace("filePath %s", path.c_str());
        return path;
    }
    return std::string();
}

// Lists the files the document names, using the same checks as parsePathOfFileBean but without
// reports: a refused name is simply left out. Whether the files exist is not checked, and a file
// named twice is listed twice.
std::vector<std::string> TalvoXMLParser::fileReferences() const {
    std::vector<std::string> found;
    if (!xmlDoc) return found;
    // Every path property of every bean, however deep.
    std::vector<const XMLElement*> pending = {xmlDoc->RootElement()};
    while (!pending.empty()) {
        // The stack is taken from its end, so later siblings are visited first and the result is
        // not in document order.
        const XMLElement* e = pending.back();
        pending.pop_back();
        // The stack starts with the root element, which is null for a document that has none.
        if (!e) continue;
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) pending.push_back(c);
        if (std::strcmp(e->Name(), dXMLNodeProperty) != 0 || !nameIs(e, dXMLNamePath)) continue;
        const XMLElement* parent = e->Parent() ? e->Parent()->ToElement() : nullptr;
        // Only a path property directly under a bean names a file; one elsewhere is passed over.
        if (!parent || std::strcmp(parent->Name(), dXMLNodeBean) != 0) continue;
        const std::string stored = attr(e, dXMLAttrValue);
        if (stored.empty() || sdk::leavesFolder(stored) || !sdk::package::canonicalPath(stored).ok()) continue;
        found.push_back(rootPath + disguisedPath(stored));
    }
    return found;
}

// Returns null if there is no document, if its root or first bean is not the expected one, or if
// the resource list is refused. Later beans beside the first are not looked at.
CCScriptValue* TalvoXMLParser::parseXML() {
    if (!xmlDoc) {
        CCLog("xmlDoc is null");
        return nullptr;
    }
    const XMLElement* root = xmlDoc->RootElement();
    const XMLElement* bean =
        root && std::strcmp(root->Name(), dXMLNodeBeans) == 0 ? root->FirstChildElement(dXMLNodeBean) : nullptr;
    if (!bean || !nameIs(bean, dXMLNameWallpaperSource)) {
        reportProblem("its configuration " + configPath +
                      " is not a wallpaper's: it wants <beans> with a first <bean name=\"wallpaper_source\">");
        return nullptr;
    }
    CCLogTrace("-------- wallpaper source parse begin");
    return parseWallpaperSource(bean);
}

// The properties may come in any order, as each is matched by name. If the id or the resource list
// is repeated, the last one stands.
CCScriptValue* TalvoXMLParser::parseWallpaperSource(const XMLElement* bean) {
    CCLogTrace("-------- parseWallpaperSource begin");
    CCScriptValue* result = CCScriptValue::createArray();
    CCScriptValue* header = CCScriptValue::createObject();
    CCScriptValue* resources = CCScriptValue::createArray();
    header->addObjectValue(dSVGTableKeyMode, str(getDisplayMode()));
    header->addObjectValue(dSVGTableKeyOption, str(dSVGTableValueOptionConfig));
    for (const XMLElement* p = bean->FirstChildElement(dXMLNodeProperty); p;
         p = p->NextSiblingElement(dXMLNodeProperty)) {
        if (nameIs(p, dXMLNameID)) {
            header->addObjectValue(dSVGTableKeyID, str(attr(p, dXMLAttrValue)));
            const std::string given = attr(p, dXMLAttrValue);
            // The package is the one its file names, wherever the host
            // looks it up; its scripts see the id written here, as always.
            if (!packageId.empty() && given != packageId)
                CCLog("package %s: its configuration %s gives the id \"%s\", not %s as its file's name does: the "
                      "package plays as %s, and its scripts get \"%s\" as header.id",
                      packageId.c_str(), configPath.c_str(), sdk::logExcerpt(given).c_str(), packageId.c_str(),
                      packageId.c_str(), sdk::logExcerpt(given).c_str());
        } else if (nameIs(p, dXMLNameItemData)) {
            const XMLElement* item = p->FirstChildElement(dXMLNodeBean);
            if (item && nameIs(item, dXMLNameWallpaperItem))
                header->addObjectValue(dSVGTableKeySlideScreen, CCScriptValue::createBoolean(parseItemData(item)));
        } else if (nameIs(p, dXMLNameResourceList)) {
            // A property without a list element yields an empty array, which is reported further
            // down as nothing to show. Null comes back only for a list over the limit.
            resources = parseResourceList(p->FirstChildElement(dXMLNodeList));
            if (!resources) return nullptr;
        }
    }
    // Nothing to show: the wallpaper would play black frames.
    if (resources->count() == 0 && !unknownTypes.empty())
        reportProblem("its configuration " + configPath + " lists no resource of a type it shows (the type \"" +
                      sdk::logExcerpt(unknownTypes.front()) + "\" is none it knows): there is nothing to show");
    else if (resources->count() == 0)
        reportProblem("its configuration " + configPath + " lists no resource (no <bean name=\"" +
                      dXMLNameWallpaperResource + "\"> in its resourceList): there is nothing to show");
    // Readers find the two parts by position: resources at index 0, header at index 1.
    result->addArrayValue(resources);
    result->addArrayValue(header);
    CCLogTrace("-------- parseWallpaperSource end");
    return result;
}

// One fixed value, used both in the header and in the param object of each resource that is not a
// background.
std::string TalvoXMLParser::getDisplayMode() { return dSVGTableValueModeShow; }

// Tells whether the wallpaper slides, by its first slide property; without one the answer is
// false.
bool TalvoXMLParser::parseItemData(const XMLElement* bean) {
    CCLogTrace("-------- parseItemData begin");
    bool slide = false;
    for (const XMLElement* p = bean->FirstChildElement(dXMLNodeProperty); p;
         p = p->NextSiblingElement(dXMLNodeProperty)) {
        if (nameIs(p, dXMLNameSlide)) {
            const char* value = attr(p, dXMLAttrValue);
            slide = std::strcmp(value, dXMLTrue) == 0;
            // An empty value and 0 are false without a word; anything else goes to slideWord, so
            // Yes becomes true and 2 becomes false, both with a log line.
            if (!slide && *value && std::strcmp(value, "0") != 0) slide = slideWord(p, value);
            break;
        }
    }
    CCLogTrace("-------- parseItemData end");
    return slide;
}

// An empty array means there was nothing to list; null means the list was refused, and the caller
// then gives up the whole configuration.
CCScriptValue* TalvoXMLParser::parseResourceList(const XMLElement* list) {
    CCLogTrace("-------- parseResourceList begin");
    CCScriptValue* resources = CCScriptValue::createArray();
    if (list) {
        // Counted before any is read: past the limit the whole
        // configuration is refused rather than shown in part.
        uint64_t count = 0;
        for (const XMLElement* b = list->FirstChildElement(dXMLNodeBean); b; b = b->NextSiblingElement(dXMLNodeBean)) {
            // Every bean counts here, also one the second loop will skip for its name. With a
            // limit of 3, three beans pass and the fourth, raising count to 4, refuses the list.
            if (++count > resourceLimit().value()) {
                CCLog("XML_ERROR resource list of more than %llu resources refused",
                      static_cast<unsigned long long>(resourceLimit().value()));
                reportProblem("its configuration " + configPath + " lists more than " +
                              std::to_string(resourceLimit().value()) +
                              " resources (talvo.config_resource_limit): refused");
                return nullptr;
            }
        }
        for (const XMLElement* b = list->FirstChildElement(dXMLNodeBean); b; b = b->NextSiblingElement(dXMLNodeBean)) {
            // Beans of another name are passed over without a message.
            if (!nameIs(b, dXMLNameWallpaperResource)) continue;
            CCScriptValue* entry = parseResourceBean(b);
            // parseResourceBean returns an empty object for an unknown type, and this count keeps
            // it out of the list.
            if (entry && entry->count() > 0) resources->addArrayValue(entry);
        }
    }
    CCLogTrace("-------- parseResourceList end");
    return resources;
}

// Splits a resource bean in two: param keeps the properties under the names the configuration
// uses, and record holds the ones this parser needs as texts under fixed keys. The pair goes to
// parseResourceBean, which reads them by index.
CCScriptValue* TalvoXMLParser::parseResourceBeanToParam(const XMLElement* bean) {
    CCLogTrace("-------- parseResourceBeanToParam begin");
    CCScriptValue* param = CCScriptValue::createObject();
    // These defaults hold only if the property is absent. A property that is present but empty
    // overwrites its default, except for the scale, which is handled on its own below.
    std::string type, scale = "1", rotation = "0", posX = "0", posY = "0", scriptPath, localPath, scriptIndex,
                      layer, tags, key, showType, scriptStored;
    std::vector<std::string> unusedFiles;
    // Maps each property that is copied unchanged to the variable that feeds the record. A new one
    // needs a row here and a key in the record below.
    struct Plain {
        const char* name;
        std::string* text;
    } plain[] = {{dXMLNameType, &type},          {dXMLNameIRotation, &rotation}, {dXMLNamePosX, &posX},
                 {dXMLNamePosY, &posY},          {dXMLNameScriptIndex, &scriptIndex}, {dXMLNameLayer, &layer},
                 {dXMLNameID, &tags},            {dXMLNameKey, &key},           {dXMLNameShowType, &showType}};
    // The bean of the resource's script or image is read for its path
    // alone: a property of another name there (file for path) is read by
    // nothing, nor given to the script, and the file goes unnamed.
    const auto sayUnreadInFileBean = [&](const XMLElement* property, const char* under) {
        // The messages are collected, not logged at once: their ending depends on whether the
        // resource has an image, and that property may still follow.
        const XMLElement* fileBean = property->FirstChildElement(dXMLNodeBean);
        for (const XMLElement* q = fileBean ? fileBean->FirstChildElement(dXMLNodeProperty) : nullptr; q;
             q = q->NextSiblingElement(dXMLNodeProperty)) {
            const char* inner = q->Attribute(dXMLAttrName);
            if (!inner || std::strcmp(inner, dXMLNamePath) == 0) continue;
            char line[32];
            std::snprintf(line, sizeof line, ", line %d", q->GetLineNum());
            unusedFiles.push_back("package " + packageId + ": its configuration " + configPath + line +
                                  " gives the bean under \"" + under + "\" the property \"" +
                                  sdk::logExcerpt(inner) + "\", which nothing reads (the bean names its file under " +
                                  dXMLNamePath + "): it is not used");
        }
    };
    for (const XMLElement* p = bean->FirstChildElement(dXMLNodeProperty); p;
         p = p->NextSiblingElement(dXMLNodeProperty)) {
        const char* name = p->Attribute(dXMLAttrName);
        if (!name) continue;
        const std::string value = attr(p, dXMLAttrValue);
        // Called before the branches below, because the scale leaves the loop early and would
        // otherwise go unchecked.
        warnIfNotANumber(p, name, value);
        if (std::strcmp(name, dXMLNameParamMap) == 0) continue;
        if (std::strcmp(name, dXMLNameScriptFile) == 0 || std::strcmp(name, dXMLNameImage) == 0)
            sayUnreadInFileBean(p, name);
        if (std::strcmp(name, dXMLNameScriptFile) == 0) {
            scriptPath = parsePathOfFileBean(p->FirstChildElement(dXMLNodeBean));
            // The spelling in the configuration is kept beside the resolved path, as messages have
            // to name what the package's author wrote.
            scriptStored = storedPathOf(p->FirstChildElement(dXMLNodeBean));
            reportIfMissing("script", scriptPath, scriptStored);
            continue;
        }
        if (std::strcmp(name, dXMLNameImage) == 0) {
            localPath = parsePathOfFileBean(p->FirstChildElement(dXMLNodeBean));
            reportIfMissing("picture", localPath, storedPathOf(p->FirstChildElement(dXMLNodeBean)));
            // Added even when the path is empty, so the key is present whenever the resource has
            // an image property.
            param->addObjectValue(dSVLTableKeyLocalPath, str(localPath));
            continue;
        }
        if (std::strcmp(name, dXMLNameThumbnail) == 0) {
            // Only the thumbnail's path is resolved; unlike the script and the picture, its file
            // is not checked for existence.
            param->addObjectValue(dXMLNameThumbnail, parseFileProperty(p));
            continue;
        }
        if (std::strcmp(name, dXMLNameIScale) == 0) {
            // The param object gets the percentage as text, the record the factor: 50 is kept as
            // 50 in param and becomes 0.5 in the record. An empty value counts as 100 and so gives
            // the factor 1.
            scale = value.empty() ? "100" : value;
            param->addObjectValue(dXMLNameIScale, str(scale));
            scale = numberToString(stringToNumber(scale) / 100.0);
            continue;
        }
        bool matched = false;
        for (Plain& pl : plain) {
            if (std::strcmp(name, pl.name) == 0) {
                *pl.text = value;
                matched = true;
                break;
            }
        }
        // A file under a name the reader does not know (a misspelt
        // script_file) would otherwise be left out unseen, and the resource
        // play as if it had no such file.
        const char* stored = storedPathOf(p->FirstChildElement(dXMLNodeBean));
        // A known property is exempt, since its value has a use of its own; this message is for
        // names that match nothing in the table.
        if (!matched && *stored)
            unusedFiles.push_back(
                "package " + packageId + ": its configuration " + configPath + " names the file " +
                sdk::logExcerpt(stored) + " under \"" + sdk::logExcerpt(name) + "\", which is none of " +
                dXMLNameScriptFile + ", " + dXMLNameImage + " and " + dXMLNameThumbnail + ": the file is not used");
        // Known and unknown properties alike go into param, so a property this parser has no use
        // for is still carried there.
        param->addObjectValue(name, str(value));
    }
    // Said once the whole resource is read: a resource left without an
    // image (its image key misspelt) never runs its script either.
    for (std::string& text : unusedFiles) {
        // Tested after the loop, when localPath and scriptStored have their final values whatever
        // the order of the properties.
        if (localPath.empty() && !scriptStored.empty())
            text += "; the resource then has no " + std::string(dXMLNameImage) + ", so its script " +
                    sdk::logExcerpt(scriptStored) + " never runs";
        CCLog("%s", text.c_str());
    }
    // Each key is set even if its text is empty, because isEmptyString takes a missing key as not
    // empty.
    CCScriptValue* record = CCScriptValue::createObject();
    record->addObjectValue(dTmpTableKeyType, str(type));
    record->addObjectValue(dTmpTableKeyScale, str(scale));
    record->addObjectValue(dTmpTableKeyRotation, str(rotation));
    record->addObjectValue(dTmpTableKeyPosX, str(posX));
    record->addObjectValue(dTmpTableKeyPosY, str(posY));
    record->addObjectValue(dTmpTableKeyScriptPath, str(scriptPath));
    record->addObjectValue(dTmpTableKeyLocalPath, str(localPath));
    record->addObjectValue(dTmpTableKeyScriptIndex, str(scriptIndex));
    record->addObjectValue(dTmpTableKeyLayer, str(layer));
    record->addObjectValue(dTmpTableKeyTags, str(tags));
    record->addObjectValue(dTmpTableKeyKey, str(key));
    record->addObjectValue(dTmpTableKeyShowType, str(showType));
    CCScriptValue* pair = CCScriptValue::createArray();
    // The order matters: parseResourceBean takes param from index 0 and the record from index 1.
    pair->addArrayValue(param);
    pair->addArrayValue(record);
    CCLogTrace("-------- parseResourceBeanToParam end");
    return pair;
}

// Only logs; the value itself is used as it stands. For a layer of 12px the line says it is read
// as 12, for a position of 12px that the script gets the text unchanged.
void TalvoXMLParser::warnIfNotANumber(const XMLElement* property, const char* name, const std::string& value) {
    // The numbers the reader turns into the entry's (a text that is none
    // becomes 0: a scale of 0 hides the resource), and those the scripts
    // get as text to read with tonumber.
    const char* const kRead[] = {dXMLNameIScale, dXMLNameLayer, dXMLNameScriptIndex, dXMLNameID};
    const char* const kScripts[] = {dXMLNameIRotation, dXMLNamePosX, dXMLNamePosY};
    bool read = false, scripts = false;
    for (const char* key : kRead) read = read || std::strcmp(name, key) == 0;
    for (const char* key : kScripts) scripts = scripts || std::strcmp(name, key) == 0;
    // Empty values pass in silence, as an empty property is treated like one not filled in.
    if ((!read && !scripts) || value.empty() || isNumber(value)) return;
    const std::string taken = read ? "it is read as " + numberToString(stringToNumber(value))
                                   : "its script gets the text as it is, which tonumber reads as nil";
    char line[32];
    std::snprintf(line, sizeof line, ", line %d", property->GetLineNum());
    const std::string text = "package " + packageId + ": its configuration " + configPath + line + " gives " + name +
                             " the value \"" + sdk::logExcerpt(value) + "\", which is not a number: " + taken;
    // Once, however often the package is read (each start, each preview).
    static std::set<std::string>* said = new std::set<std::string>();
    // Bounds the memory the remembered lines may take; after a clear, a line said before can
    // appear once more. The set has no lock, so parsing has to stay on one thread.
    if (said->size() >= 1024) said->clear();
    if (said->insert(text).second) CCLog("%s", text.c_str());
}

// Names the format of a file by its first bytes, or returns null if none matches. Each signature
// ends before the first zero byte of its format, so it is still found in a text that was cut at
// that byte.
const char* TalvoXMLParser::binaryKind(const std::string& text) {
    // compare clips its range to the text, so a text shorter than the signature is simply unequal
    // and nothing past its end is read.
    const auto begins = [&text](const char* with, size_t n) { return text.compare(0, n, with, n) == 0; };
    if (begins("\x89PNG", 4)) return "a picture (PNG)";
    if (begins("\xFF\xD8\xFF", 3)) return "a picture (JPEG)";
    if (begins("GIF8", 4)) return "a picture (GIF)";
    if (begins("FWS", 3) || begins("CWS", 3) || begins("ZWS", 3)) return "a movie (SWF)";
    return nullptr;
}

bool TalvoXMLParser::slideWord(const XMLElement* property, const char* value) {
    // 1 or 0 is meant; a yes or no written in words is taken as the one it
    // plainly says, any other text as 0, and said with its line.
    std::string word(value);
    // The cast matters: tolower is undefined for negative values, which a plain char can have for
    // bytes above 127.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool yes = word == "yes" || word == "true" || word == "on";
    char line[32];
    std::snprintf(line, sizeof line, ", line %d", property->GetLineNum());
    const std::string text = "package " + packageId + ": its configuration " + configPath + line + " gives " +
                             dXMLNameSlide + " the value \"" + sdk::logExcerpt(value) + "\", where " + dXMLTrue +
                             " or 0 is meant: it is read as " + (yes ? dXMLTrue : "0");
    // Once, however often the package is read (each start, each preview).
    static std::set<std::string>* said = new std::set<std::string>();
    if (said->size() >= 1024) said->clear();
    // This set is separate from the one in warnIfNotANumber, though it works alike: insert reports
    // true only for a line not yet held.
    if (said->insert(text).second) CCLog("%s", text.c_str());
    return yes;
}

// Stricter than stringToNumber: the whole text must be a number, apart from blanks around it. So
// 12 with a trailing space passes, while 12px, an empty text, inf and the overflowing 1e999 do
// not.
bool TalvoXMLParser::isNumber(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    const double d = std::strtod(s, &end);
    if (end == s || !std::isfinite(d)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
}

void TalvoXMLParser::reportIfMissing(const char* what, const std::string& path, const std::string& stored) {
    // An empty path means that no file was named or that parsePathOfFileBean has already reported
    // the refusal.
    if (path.empty() || isFile(path)) return;
    // A name whose last extension is one type word but which holds an
    // earlier one ("metadata.lua.lua" holds "data") is disguised by the
    // earlier word: the file it meant is not the one looked for.
    std::string chose, meant;
    // Called only for chose, the word that decided the disguise; the returned path is not needed
    // here.
    sdk::package::disguisedPath(stored, &chose);
    const size_t dot = stored.rfind('.');
    std::string because;
    if (dot != std::string::npos) {
        const std::string last = stored.substr(dot + 1);
        sdk::package::disguisedPath(last, &meant);  // whether the last extension is a type word
        // For metadata.lua.lua, last and meant are both lua but chose is data, so the explanation
        // is added. If the deciding word is the extension itself, the file is just missing and the
        // report stays short.
        if (!chose.empty() && meant == last && chose != last)
            because = ": the word \"" + chose + "\" in that name chose its disguise, not \"" + last +
                      "\" (the type words are looked for in the order " + sdk::package::disguiseWords() +
                      ", the first found deciding): a name holding no word before \"" + last + "\" is read as meant";
    }
    reportProblem(std::string("its ") + what + " " + path + " is missing (its configuration names " + stored + ")" +
                  because);
}

// Turns the bean under a file property into a table: its path resolved against the root, other
// properties as written.
CCScriptValue* TalvoXMLParser::parseFileProperty(const XMLElement* property) {
    CCScriptValue* table = CCScriptValue::createObject();
    const XMLElement* bean = property ? property->FirstChildElement(dXMLNodeBean) : nullptr;
    if (bean) {
        for (const XMLElement* p = bean->FirstChildElement(dXMLNodeProperty); p;
             p = p->NextSiblingElement(dXMLNodeProperty)) {
            const char* name = p->Attribute(dXMLAttrName);
            if (!name) continue;
            if (std::strcmp(name, dXMLNamePath) == 0)
                table->addObjectValue(dXMLNamePath, str(parsePathOfFileBean(bean)));
            else
                table->addObjectValue(name, str(attr(p, dXMLAttrValue)));
        }
    }
    if (table->count() > 0) return table;
    // Without any named property the result is undefined, not an empty table, so a reader can tell
    // that no file was described.
    return CCScriptValue::createUndefined();
}

// Builds the finished entry of one resource: what to show in config, the script's text, and the
// order, tag and touch settings beside them.
CCScriptValue* TalvoXMLParser::parseResourceBean(const XMLElement* bean) {
    CCLogTrace("-------- parseResourceBean begin");
    CCScriptValue* config = CCScriptValue::createObject();
    CCScriptValue* pair = parseResourceBeanToParam(bean);
    CCScriptValue* param = pair->getValueByIndex(0);
    CCScriptValue* record = pair->getValueByIndex(1);
    const std::string type = recordText(record, dTmpTableKeyType);
    const bool background = type == dXMLValueBackground;
    if (!background && type != dXMLValueArtwork && type != dXMLValueInteraction && type != dXMLValueDynamic &&
        type != dXMLValueLockScreen) {
        // A misspelt type would otherwise leave the resource out unseen.
        CCLog("package %s: its configuration %s lists a resource of type \"%s\", which is none of %s, %s, %s, %s "
              "and %s: the resource is left out",
              packageId.c_str(), configPath.c_str(), sdk::logExcerpt(type).c_str(), dXMLValueBackground,
              dXMLValueArtwork, dXMLValueInteraction, dXMLValueDynamic, dXMLValueLockScreen);
        // Remembered so that parseWallpaperSource can name the first unknown type when no resource
        // is left at all.
        unknownTypes.push_back(type);
        return config;
    }
    // A refused script path counts as none, since parsePathOfFileBean leaves the text empty in
    // both cases; the resource then gets the shared script of its type.
    const bool noScriptPath = isEmptyString(record->getValueOfKey(dTmpTableKeyScriptPath));
    const bool noLocalPath = isEmptyString(record->getValueOfKey(dTmpTableKeyLocalPath));
    const std::string localPath = recordText(record, dTmpTableKeyLocalPath);
    std::string kind;
    if (background) {
        kind = dSVLTableValueBackground;
        CCLogTrace("------- background path %s", localPath.c_str());
        // A background gets its picture and sprite position only; scale, rotation and the param
        // object are not passed on.
        config->addObjectValue(dSVLTableKeyImage, str(localPath));
        config->addObjectValue(dSVLTableKeySpritePosX, str(dSVLTableValueSpritePosX));
        config->addObjectValue(dSVLTableKeySpritePosY, str(dSVLTableValueSpritePosX));
    } else {
        // The kind picks the shared type script: lock screen resources have their own, the other
        // three types share one.
        kind = type == dXMLValueLockScreen ? dSVLTableValueLockScreen : dSVLTableValueFlash;
        param->addObjectValue(dSVLTableKeyMode, str(getDisplayMode()));
        // An interaction resource gets neutral placement whatever the configuration says: scale 1,
        // rotation 0, position 0, 0. Its param object still holds the configured values.
        const bool interaction = type == dXMLValueInteraction;
        const std::string scale = interaction ? "1" : recordText(record, dTmpTableKeyScale);
        const std::string rotation = interaction ? "0" : recordText(record, dTmpTableKeyRotation);
        const std::string x = interaction ? "0" : recordText(record, dTmpTableKeyPosX);
        const std::string y = interaction ? "0" : recordText(record, dTmpTableKeyPosY);
        if (noScriptPath) {
            // Here the image is a fixed name, and the resource's own picture travels in the param
            // object under dSVLTableKeyLocalPath. A resource with its own script gets the picture
            // as image instead, and no param object.
            config->addObjectValue(dSVLTableKeyImage, str("main.qja"));
            config->addObjectValue(dSVLTableKeyParam, param);
        } else {
            config->addObjectValue(dSVLTableKeyImage, str(localPath));
        }
        config->addObjectValue(dSVLTableKeyScale, str(scale));
        config->addObjectValue(dSVLTableKeyRotation, str(rotation));
        config->addObjectValue(dSVLTableKeyPosX, str(x));
        config->addObjectValue(dSVLTableKeyPosY, str(y));
    }
    std::string script, scriptFile;
    // Without a picture path no script is loaded, even if the configuration names one: the entry
    // then carries an empty script and an empty source name.
    if (!noLocalPath) {
        script = noScriptPath ? getScriptByType(kind) : getStringFromFile(recordText(record, dTmpTableKeyScriptPath));
        // Has to make the same choice as the line above, so that the source name belongs to the
        // text just read.
        scriptFile = noScriptPath ? typeScriptPath(kind) : recordText(record, dTmpTableKeyScriptPath);
        // Makes the name relative to the packages root: with the root /p/, /p/script/a.qjm becomes
        // script/a.qjm.
        if (scriptFile.compare(0, rootPath.size(), rootPath) == 0) scriptFile.erase(0, rootPath.size());
        // A script file that is a picture or other binary data (the image
        // named under script_file) is said as such and not run: Lua's own
        // error would quote its first byte to the terminal.
        const char* binary = noScriptPath ? nullptr : binaryKind(script);
        if (binary) {
            reportProblem("its script " + scriptFile + " is " + binary + ", not a script (its configuration names it "
                          "under " + dXMLNameScriptFile + "): it is not run");
            // Valid Lua whose function does nothing, so the entry keeps its shape and the picture
            // stays in the list.
            script = "return function() end\n";
        }
    }
    const std::string scriptIndex = recordText(record, dTmpTableKeyScriptIndex);
    // The script index wins if it has any text, even 0: index 0 with layer 3 gives 0, an empty
    // index with layer 3 gives 3. If both are empty the order is 0.
    const double zorder = stringToNumber(scriptIndex.empty() ? recordText(record, dTmpTableKeyLayer) : scriptIndex);
    // The tag comes from the resource's id property; an id that does not start with a number gives
    // 0.
    const double tag = stringToNumber(recordText(record, dTmpTableKeyTags));
    const std::string showType = recordText(record, dTmpTableKeyShowType);

    CCScriptValue* entry = CCScriptValue::createObject();
    entry->addObjectValue(dSVLTableKeyConfig, config);
    // The script's file goes beside its text, not into the entry: the
    // entry holds the keys its scripts are written for and no other.
    CCScriptValue* scriptText = str(script);
    scriptText->setSourceFile(scriptFile);
    entry->addObjectValue(dSVLTableKeyScript, scriptText);
    entry->addObjectValue(dSVLTableKeyTag, CCScriptValue::createNumber(tag));
    entry->addObjectValue(dSVLTableKeyZOrder, CCScriptValue::createNumber(zorder));
    entry->addObjectValue(dSVLTableKeyTouch, CCScriptValue::createBoolean(true));
    // Every entry takes touches, but only an interaction resource takes them in full.
    entry->addObjectValue(dSVLTableKeyFullTouch, CCScriptValue::createBoolean(type == dXMLValueInteraction));
    entry->addObjectValue(dSVLTableKeyType, str(type));
    entry->addObjectValue(dSVLTableKeyKey, str(recordText(record, dTmpTableKeyKey)));
    // Left out when empty, so a script sees the key only if the configuration gave it a value.
    if (!showType.empty()) entry->addObjectValue(dSVLTableKeyShowType, str(showType));
    entry->addObjectValue(dSVLTableKeyOption, str(dSVLTableValueAdd));
    CCLogTrace("-------- parseResourceBean end");
    return entry;
}

// A null value, as for a key not set, is not counted as empty.
bool TalvoXMLParser::isEmptyString(CCScriptValue* value) {
    return value && std::strcmp(value->toString(), dXMLEmpty) == 0;
}

// The lenient counterpart of isNumber: 12px gives 12 and abc gives 0, so a misspelt number still
// yields a value to go on with.
double TalvoXMLParser::stringToNumber(const std::string& text) {
    // strtod reads the leading number and stops at the first character
    // that cannot continue it; no number at all gives 0.
    const char* s = text.c_str();
    char* end = nullptr;
    double d = std::strtod(s, &end);
    if (end == s) return 0;
    return d;
}

std::string TalvoXMLParser::numberToString(double number) {
    char buf[64];
    // %g keeps six significant digits and drops trailing zeros: 1.0 becomes 1, 0.5 stays 0.5, and
    // 1234567 becomes 1.23457e+06. Its longest output fits the buffer easily.
    std::snprintf(buf, sizeof buf, "%g", number);
    return buf;
}
