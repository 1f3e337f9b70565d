#ifndef TALVO2D_LABEL_NODES_CCBMFONTCONFIGURATION_H
#define TALVO2D_LABEL_NODES_CCBMFONTCONFIGURATION_H

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "cocoa/CCObject.h"
#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

class CCString;

// Metrics of one glyph of a bitmap font, in pixels of the page image.
struct CC_DLL _BMFontDef {
    unsigned int charID;
    CCRect rect;
    short xOffset;
    short yOffset;
    short xAdvance;

    _BMFontDef() : charID(0), rect(CCRectZero), xOffset(0), yOffset(0), xAdvance(0) {}
};

// Padding of a bitmap font as its "info face" line gives it.
struct CC_DLL _BMFontPadding {
    int left;
    int top;
    int right;
    int bottom;
};

// A parsed bitmap-font description: glyphs by character id, line height,
// kerning pairs, the set of characters and the full path of the one page
// image. Font files are package data: a file that cannot be read, a page
// id other than 0, more than one page, a page larger than the GL limit or
// a line that lacks a key its reader needs is logged and refused in both
// flavours.
class CC_DLL CCBMFontConfiguration : public CCObject {
public:
    CCBMFontConfiguration();
    virtual ~CCBMFontConfiguration();

    static CCBMFontConfiguration* create(const char* FNTfile);

    bool initWithFNTfile(const char* FNTfile);
    const char* description();

    std::set<unsigned int>* getCharacterSet() const { return m_pCharacterSet; }
    const char* getAtlasName() { return m_sAtlasName.c_str(); }

    // Parses the text of a description file that was read from fntFile
    // (used to resolve the page image beside it). Null when refused.
    std::set<unsigned int>* parseConfigText(const std::string& text, const char* fntFile);

    // Kerning key of a character pair.
    static int kerningKey(unsigned int first, unsigned int second)
    {
        return static_cast<int>((first << 16) | (second & 0xffff));
    }

    // Lookups; null / 0 when absent.
    const _BMFontDef* fontDefForChar(unsigned int charID) const;
    int kerningAmount(int key) const;
    bool hasKerning() const { return !m_pKerningDictionary.empty(); }
    size_t fontDefCount() const { return m_pFontDefDictionary.size(); }
    size_t kerningCount() const { return m_pKerningDictionary.size(); }

    void purgeKerningDictionary();
    void purgeFontDefDictionary();

    // Line height in pixels of the page image.
    int m_nCommonHeight;
    _BMFontPadding m_tPadding;
    std::string m_sAtlasName;

protected:
    std::set<unsigned int>* parseConfigFile(const char* controlFile);
    bool parseCharacterDefinition(const std::string& line, _BMFontDef* characterDefinition);
    bool parseInfoArguments(const std::string& line);
    bool parseCommonArguments(const std::string& line);
    bool parseImageFileName(const std::string& line, const char* fntFile);
    bool parseKerningEntry(const std::string& line);

    // Both keyed as the description file gives them; a later definition of
    // the same id (or pair) replaces the earlier one. The character count
    // of description() counts every "char" line.
    std::unordered_map<unsigned int, _BMFontDef> m_pFontDefDictionary;
    std::unordered_map<int, int> m_pKerningDictionary;
    std::set<unsigned int>* m_pCharacterSet;
    size_t m_uCharLines;
};

// The process-wide cache of configurations by description-file name as
// passed. The caller does not own the result.
CC_DLL CCBMFontConfiguration* FNTConfigLoadFile(const char* file);
CC_DLL void FNTConfigRemoveCache();

NS_CC_END

#endif
