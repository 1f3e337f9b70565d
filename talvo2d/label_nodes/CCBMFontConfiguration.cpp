/*
 * Reads the text description of a bitmap font into lookup tables and keeps the results in a
 * process-wide dictionary. A load by name asks that dictionary first; on a miss it creates a
 * configuration, which reads the file, splits the text into lines and picks a reader for a line by
 * its opening words. The readers write straight into the configuration's fields and return false
 * to refuse the whole file. A refused file yields a null character set, which fails the init, so
 * create destroys the object and nothing is cached.
 */
#include "label_nodes/CCBMFontConfiguration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CCConfiguration.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

static CCDictionary* s_pConfigurations = nullptr;

// The cache key is the name exactly as passed, so two spellings of one path give two
// configurations. A failed load is not remembered: the next call reads the file again. Retain the
// result to keep it beyond FNTConfigRemoveCache.
CCBMFontConfiguration* FNTConfigLoadFile(const char* fntFile)
{
    if (!fntFile || !*fntFile) {
        return nullptr;
    }
    if (!s_pConfigurations) {
        s_pConfigurations = new CCDictionary();
    }
    CCBMFontConfiguration* pRet = static_cast<CCBMFontConfiguration*>(s_pConfigurations->objectForKey(fntFile));
    if (pRet) {
        return pRet;
    }
    pRet = CCBMFontConfiguration::create(fntFile);
    // create returns an autoreleased object, so it is the dictionary's own reference that keeps
    // the configuration alive between calls.
    if (pRet) {
        s_pConfigurations->setObject(pRet, fntFile);
    }
    return pRet;
}

// Drops the dictionary's references; a configuration that a label has retained lives on. The
// pointer goes back to null so that the next load builds a new dictionary.
void FNTConfigRemoveCache()
{
    if (s_pConfigurations) {
        s_pConfigurations->removeAllObjects();
        CC_SAFE_RELEASE_NULL(s_pConfigurations);
    }
}

CCBMFontConfiguration* CCBMFontConfiguration::create(const char* FNTfile)
{
    CCBMFontConfiguration* pRet = new CCBMFontConfiguration();
    if (pRet->initWithFNTfile(FNTfile)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

// The character set has to start as null, because initWithFNTfile deletes the old set before it
// parses.
CCBMFontConfiguration::CCBMFontConfiguration()
    : m_nCommonHeight(0), m_tPadding{0, 0, 0, 0}, m_pCharacterSet(nullptr), m_uCharLines(0)
{
}

// The character set is owned here, so a pointer obtained from getCharacterSet dies with the
// configuration.
CCBMFontConfiguration::~CCBMFontConfiguration()
{
    purgeFontDefDictionary();
    purgeKerningDictionary();
    m_sAtlasName.clear();
    delete m_pCharacterSet;
}

// Success is judged by the character set alone. After a failure the tables can still hold entries
// read before the refused line, so the object should be discarded, as create does.
bool CCBMFontConfiguration::initWithFNTfile(const char* FNTfile)
{
    m_pKerningDictionary.clear();
    m_pFontDefDictionary.clear();
    m_uCharLines = 0;
    delete m_pCharacterSet;
    m_pCharacterSet = parseConfigFile(FNTfile);
    return m_pCharacterSet != nullptr;
}

// The returned characters belong to the temporary CCString; copy them to keep them.
const char* CCBMFontConfiguration::description()
{
    return CCString::createWithFormat("<CCBMFontConfiguration = %08zX | Glphys:%d Kernings:%d | Image = %s>",
                                      reinterpret_cast<size_t>(this), static_cast<int>(m_uCharLines),
                                      static_cast<int>(m_pKerningDictionary.size()), m_sAtlasName.c_str())
        ->getCString();
}

void CCBMFontConfiguration::purgeKerningDictionary()
{
    m_pKerningDictionary.clear();
}

// Invalidates the pointers that fontDefForChar has handed out. The character set is left alone, so
// afterwards a character can be in the set and still have no glyph.
void CCBMFontConfiguration::purgeFontDefDictionary()
{
    m_pFontDefDictionary.clear();
}

// The pointer leads into the table. Adding other glyphs does not move it, since unordered_map
// keeps its elements in place, but clearing the table or parsing a new file does end its life.
const _BMFontDef* CCBMFontConfiguration::fontDefForChar(unsigned int charID) const
{
    auto it = m_pFontDefDictionary.find(charID);
    return it == m_pFontDefDictionary.end() ? nullptr : &it->second;
}

// A pair without an entry and a pair listed with amount 0 look the same to the caller.
int CCBMFontConfiguration::kerningAmount(int key) const
{
    auto it = m_pKerningDictionary.find(key);
    return it == m_pKerningDictionary.end() ? 0 : it->second;
}

std::set<unsigned int>* CCBMFontConfiguration::parseConfigFile(const char* controlFile)
{
    if (!controlFile) {
        return nullptr;
    }
    // The resolved path serves for reading; the name as passed goes on to parseConfigText, which
    // uses it to find the page image and in its messages.
    std::string fullpath = CCFileUtils::sharedFileUtils()->fullPathForFilename(controlFile);
    // The whole file as text, up to its first zero byte.
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(fullpath.c_str(), "rb", &size);
    if (!data || size == 0) {
        delete[] data;
        // A missing font is package data gone wrong, not a programming error.
        CCLog("%s", "CCBMFontConfiguration::parseConfigFile | Open file error.");
        CCLog("talvo2d: Error parsing FNTfile %s", controlFile);
        return nullptr;
    }
    // The buffer is copied into a string and freed at once, so that no return path of the parser
    // has to release it.
    std::string contents(reinterpret_cast<const char*>(data), size);
    delete[] data;
    contents.resize(strlen(contents.c_str()));
    return parseConfigText(contents, controlFile);
}

// The caller owns the returned set. The tables are added to, not emptied, here; initWithFNTfile
// clears them beforehand. Text without lines gives an empty set, not null.
std::set<unsigned int>* CCBMFontConfiguration::parseConfigText(const std::string& text, const char* fntFile)
{
    std::set<unsigned int>* validCharsString = new std::set<unsigned int>();
    size_t pos = 0;
    bool ok = true;
    while (ok && pos < text.size()) {
        size_t lineEnd = text.find('\n', pos);
        std::string line;
        if (lineEnd == std::string::npos) {
            line = text.substr(pos);
            pos = text.size();
        } else {
            line = text.substr(pos, lineEnd - pos);
            pos = lineEnd + 1;
        }

        // compare clips to the length of the line, so a line shorter than the prefix simply does
        // not match. Lines of a kind not listed here, such as "kernings count=3", are passed over
        // without an error.
        if (line.compare(0, 9, "info face") == 0) {
            ok = parseInfoArguments(line);
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            ok = parseCommonArguments(line);
        } else if (line.compare(0, 7, "page id") == 0) {
            ok = parseImageFileName(line, fntFile);
        } else if (line.compare(0, 7, "chars c") == 0) {
            // The character count: nothing to keep.
        } else if (line.compare(0, 4, "char") == 0) {
            // The "chars c" test has to come before this one: "chars count=95" also begins with
            // "char" and would be refused here for want of an id.
            _BMFontDef element;
            ok = parseCharacterDefinition(line, &element);
            if (ok) {
                // An id that appears twice overwrites its table entry and stays single in the set,
                // while m_uCharLines goes up by two.
                m_pFontDefDictionary[element.charID] = element;
                validCharsString->insert(element.charID);
                ++m_uCharLines;
            }
        } else if (line.compare(0, 13, "kerning first") == 0) {
            ok = parseKerningEntry(line);
        }
    }
    // The loop ended at the first refused line. The set is still local at this point, so it is
    // freed here.
    if (!ok) {
        CCLog("talvo2d: Error parsing FNTfile %s", fntFile ? fntFile : "(null)");
        delete validCharsString;
        return nullptr;
    }
    return validCharsString;
}

// The field of a key: from its first occurrence in the line to the next
// space after it, or the end of the line. False when the key is absent.
static bool cutField(const std::string& line, const char* key, std::string* field)
{
    size_t index = line.find(key);
    if (index == std::string::npos) {
        return false;
    }
    // In "char id=65 x=2" the key "id=" is found at 5 and the next space at 10, which gives
    // "id=65". The key stays in the field because the sscanf formats of the callers spell it out.
    size_t index2 = line.find(' ', index);
    *field = line.substr(index, index2 == std::string::npos ? std::string::npos : index2 - index);
    return true;
}

// The decimal integer that follows a key, up to the next space; 0 when
// there are no digits.
static bool numberAfterKey(const std::string& line, const char* key, long* value)
{
    // When the key is missing, *value keeps what the caller put there.
    size_t index = line.find(key);
    if (index == std::string::npos) {
        return false;
    }
    index += strlen(key);
    size_t index2 = line.find(' ', index);
    std::string value_text = line.substr(index, index2 == std::string::npos ? std::string::npos : index2 - index);
    *value = strtol(value_text.c_str(), nullptr, 10);
    return true;
}

// The file lists the padding as top, right, bottom, left, while the struct declares left first;
// the argument order of sscanf does the mapping.
bool CCBMFontConfiguration::parseInfoArguments(const std::string& line)
{
    std::string field;
    if (!cutField(line, "padding=", &field) ||
        sscanf(field.c_str(), "padding=%d,%d,%d,%d", &m_tPadding.top, &m_tPadding.right, &m_tPadding.bottom,
               &m_tPadding.left) != 4) {
        CCLog("talvo2d: CCBMFontConfiguration: info line without padding");
        return false;
    }
    CCLog("talvo2d: padding: %d,%d,%d,%d", m_tPadding.left, m_tPadding.top, m_tPadding.right, m_tPadding.bottom);
    return true;
}

bool CCBMFontConfiguration::parseCommonArguments(const std::string& line)
{
    std::string field;
    if (!cutField(line, "lineHeight=", &field) ||
        sscanf(field.c_str(), "lineHeight=%d", &m_nCommonHeight) != 1) {
        CCLog("talvo2d: CCBMFontConfiguration: common line without lineHeight");
        return false;
    }
    long maxTextureSize = static_cast<long>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    long value = 0;
    // A size equal to the limit passes, and so does a line that does not state the size.
    if (numberAfterKey(line, "scaleW=", &value) && value > maxTextureSize) {
        CCLog("%s", "CCLabelBMFont: page can't be larger than supported");
        return false;
    }
    if (numberAfterKey(line, "scaleH=", &value) && value > maxTextureSize) {
        CCLog("%s", "CCLabelBMFont: page can't be larger than supported");
        return false;
    }
    // value may still hold scaleH. Without the reset a line that lacks "pages=" could be judged by
    // that number; with it the count reads as 0 and the file is refused.
    value = 0;
    numberAfterKey(line, "pages=", &value);
    if (value != 1) {
        CCLog("%s", "CCBitfontAtlas: only supports 1 page");
        return false;
    }
    return true;
}

// For a line such as page id=0 file="a.png" the first '=' is at 7 and the next space at 9, so the
// id is "0"; the quotes at 15 and 21 enclose the name. Cutting at the quotes lets a file name
// contain spaces.
bool CCBMFontConfiguration::parseImageFileName(const std::string& line, const char* fntFile)
{
    size_t index = line.find('=');
    if (index == std::string::npos) {
        CCLog("talvo2d: CCBMFontConfiguration: page line without id");
        return false;
    }
    size_t index2 = line.find(' ', index);
    std::string value = line.substr(index + 1, index2 == std::string::npos ? std::string::npos : index2 - index - 1);
    // atoi also gives 0 for text without digits, so such an id counts as page 0.
    if (atoi(value.c_str()) != 0) {
        CCLog("%s", "LabelBMFont file could not be found");
        return false;
    }
    index = line.find('"');
    index2 = index == std::string::npos ? std::string::npos : line.find('"', index + 1);
    if (index2 == std::string::npos) {
        CCLog("talvo2d: CCBMFontConfiguration: page line without a quoted file name");
        return false;
    }
    value = line.substr(index + 1, index2 - index - 1);
    m_sAtlasName = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(value.c_str(), fntFile);
    return true;
}

// Each key is searched from the start of the line, so their order is free. The first key that
// fails stops the chain and leaves def partly filled; parseConfigText stores it only on success.
bool CCBMFontConfiguration::parseCharacterDefinition(const std::string& line, _BMFontDef* def)
{
    std::string field;
    bool ok = cutField(line, "id=", &field) && sscanf(field.c_str(), "id=%u", &def->charID) == 1;
    ok = ok && cutField(line, "x=", &field) && sscanf(field.c_str(), "x=%f", &def->rect.origin.x) == 1;
    ok = ok && cutField(line, "y=", &field) && sscanf(field.c_str(), "y=%f", &def->rect.origin.y) == 1;
    ok = ok && cutField(line, "width=", &field) && sscanf(field.c_str(), "width=%f", &def->rect.size.width) == 1;
    ok = ok && cutField(line, "height=", &field) && sscanf(field.c_str(), "height=%f", &def->rect.size.height) == 1;
    // The offsets and the advance are shorts, hence %hd; %d would write beyond the field.
    ok = ok && cutField(line, "xoffset=", &field) && sscanf(field.c_str(), "xoffset=%hd", &def->xOffset) == 1;
    ok = ok && cutField(line, "yoffset=", &field) && sscanf(field.c_str(), "yoffset=%hd", &def->yOffset) == 1;
    ok = ok && cutField(line, "xadvance=", &field) && sscanf(field.c_str(), "xadvance=%hd", &def->xAdvance) == 1;
    if (!ok) {
        CCLog("talvo2d: CCBMFontConfiguration: char line without one of its keys: %s", line.c_str());
    }
    return ok;
}

bool CCBMFontConfiguration::parseKerningEntry(const std::string& line)
{
    int first = 0, second = 0, amount = 0;
    std::string field;
    bool ok = cutField(line, "first=", &field) && sscanf(field.c_str(), "first=%d", &first) == 1;
    ok = ok && cutField(line, "second=", &field) && sscanf(field.c_str(), "second=%d", &second) == 1;
    ok = ok && cutField(line, "amount=", &field) && sscanf(field.c_str(), "amount=%d", &amount) == 1;
    if (!ok) {
        CCLog("talvo2d: CCBMFontConfiguration: kerning line without one of its keys: %s", line.c_str());
        return false;
    }
    // For first 65 and second 86 the key is 65 * 65536 + 86 = 4259926. A lookup has to build its
    // key the same way.
    m_pKerningDictionary[kerningKey(static_cast<unsigned int>(first), static_cast<unsigned int>(second))] = amount;
    return true;
}

NS_CC_END
