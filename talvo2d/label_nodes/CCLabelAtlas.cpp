/*
 * Draws a string by writing one textured quad per byte into the atlas of its CCAtlasNode base. The
 * init overloads form a chain: a description file is turned into an image name and a cell size, an
 * image name into a texture, and the last overload checks the cells and sets up the base.
 * setString then makes room, stores the text and calls updateAtlasValues, which fills the quads
 * from the stored text, the cell size and the first character. A multi-byte UTF-8 character takes
 * one cell per byte.
 */
#include "label_nodes/CCLabelAtlas.h"

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/Saturate.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

CCLabelAtlas::CCLabelAtlas() : m_uFirstChar(0)
{
}

CCLabelAtlas::~CCLabelAtlas()
{
    m_sString.clear();
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap)
{
    CCLabelAtlas* pRet = new CCLabelAtlas();
    if (pRet->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* fntFile)
{
    CCLabelAtlas* ret = new CCLabelAtlas();
    if (ret->initWithString(string, fntFile)) {
        ret->autorelease();
        return ret;
    }
    ret->release();
    return nullptr;
}

bool CCLabelAtlas::initWithString(const char* string, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    // A null file name becomes a null texture, which the texture overload refuses.
    CCTexture2D* texture = charMapFile ? CCTextureCache::sharedTextureCache()->addImage(charMapFile) : nullptr;
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    CCAssert(string != nullptr, "");
    if (!string || !texture) {
        // No text or no picture: nothing to build the atlas from.
        return false;
    }
    if (itemWidth == 0 || itemHeight == 0) {
        CCLog("talvo2d: CCLabelAtlas: cell size %ux%u cannot cut a character map", itemWidth, itemHeight);
        return false;
    }
    // The byte length of the text serves as the initial number of quads. m_uItemsPerRow can be
    // tested only after this call has set up the base.
    if (!CCAtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned int>(strlen(string)))) {
        return false;
    }
    // A cell wider than the image leaves no cell to a row; the quads could
    // not be placed.
    if (m_uItemsPerRow == 0) {
        CCLog("talvo2d: CCLabelAtlas: cell width %u is wider than the character map", itemWidth);
        return false;
    }
    // Has to be set before setString, which computes the cell of each character from it.
    m_uFirstChar = startCharMap;
    setString(string);
    return true;
}

bool CCLabelAtlas::initWithString(const char* theString, const char* fntFile)
{
    if (!theString || !fntFile) {
        return false;
    }
    std::string pathStr = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    // Keeps the slash: "fonts/digits.plist" gives "fonts/", to which the texture name is appended.
    std::string relPathStr = pathStr.substr(0, pathStr.find_last_of('/') + 1);
    if (pathStr.find('/') == std::string::npos) {
        relPathStr = pathStr + "/";
    }
    CCDictionary* dict = CCDictionary::createWithContentsOfFile(pathStr.c_str());
    if (!dict) {
        CCLog("talvo2d: CCLabelAtlas: couldn't read character map %s", fntFile);
        return false;
    }
    // Character maps are package data: every key must be there, and only
    // version 1 is known.
    static const char* const kKeys[] = {"version", "textureFilename", "itemWidth", "itemHeight", "firstChar"};
    // The cast also refuses an entry that is not a plain string, so the conversions below work on
    // text that is present.
    for (const char* key : kKeys) {
        if (!dynamic_cast<CCString*>(dict->objectForKey(key))) {
            CCLog("talvo2d: CCLabelAtlas: character map %s has no \"%s\"", fntFile, key);
            return false;
        }
    }
    if (dict->valueForKey("version")->intValue() != 1) {
        CCLog("%s", "Unsupported version. Upgrade talvo2d version");
        return false;
    }
    std::string texturePathStr = relPathStr + dict->valueForKey("textureFilename")->getCString();
    float f = CCDirector::sharedDirector()->getContentScaleFactor();
    // The file gives the cell in pixels and the node works in points: 32 pixels at a scale factor
    // of 2 become 16. updateAtlasValues multiplies the factor back in. A result of 0 is refused by
    // the texture overload.
    unsigned int width = saturateCast<unsigned int>(dict->valueForKey("itemWidth")->intValue() / f);
    unsigned int height = saturateCast<unsigned int>(dict->valueForKey("itemHeight")->intValue() / f);
    unsigned int startChar = static_cast<unsigned int>(dict->valueForKey("firstChar")->intValue());
    return initWithString(theString, texturePathStr.c_str(), width, height, startChar);
}

void CCLabelAtlas::updateAtlasValues()
{
    unsigned int n = static_cast<unsigned int>(m_sString.length());
    // Read as unsigned, so that bytes above 127 do not turn negative in the subtraction below.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(m_sString.c_str());

    CCTexture2D* texture = m_pTextureAtlas->getTexture();
    float textureWide = static_cast<float>(texture->getPixelsWide());
    float textureHigh = static_cast<float>(texture->getPixelsHigh());

    float f = CCDirector::sharedDirector()->getContentScaleFactor();
    float itemWidthInPixels = m_uItemWidth * f;
    float itemHeightInPixels = m_uItemHeight * f;
    // Here the cell size is taken as pixels already, without the scale factor.
    if (m_bIgnoreContentScaleFactor) {
        itemWidthInPixels = static_cast<float>(m_uItemWidth);
        itemHeightInPixels = static_cast<float>(m_uItemHeight);
    }

    CCAssert(n <= m_pTextureAtlas->getCapacity(), "updateAtlasValues: Invalid String length");
    // The quads are written by index without further checks, so a text longer than the capacity
    // must stop here even where the assertion is compiled out.
    if (n > m_pTextureAtlas->getCapacity() || m_uItemsPerRow == 0) {
        return;
    }
    ccV3F_C4B_T2F_Quad* quads = m_pTextureAtlas->getQuads();
    ccColor3B displayed = getDisplayedColor();
    ccColor4B c = {displayed.r, displayed.g, displayed.b, getDisplayedOpacity()};

    for (unsigned int i = 0; i < n; i++) {
        // The difference wraps at 256: with a first character of 48, byte 55 gives cell 7, and
        // byte 46 gives 254.
        unsigned char a = static_cast<unsigned char>(s[i] - m_uFirstChar);
        // row counts cells from the left and col counts them from the top. Cell 7 with 4 cells to
        // a row has row 3 and col 1.
        float row = static_cast<float>(a % m_uItemsPerRow);
        float col = static_cast<float>(a / m_uItemsPerRow);

        // With cells of 16 pixels in a 64 by 64 image, row 3 and col 1 give left 0.75, right 1.0,
        // top 0.25 and bottom 0.5.
        float left = row * itemWidthInPixels / textureWide;
        float right = left + itemWidthInPixels / textureWide;
        float top = col * itemHeightInPixels / textureHigh;
        float bottom = top + itemHeightInPixels / textureHigh;

        quads[i].tl.texCoords.u = left;
        quads[i].tl.texCoords.v = top;
        quads[i].tr.texCoords.u = right;
        quads[i].tr.texCoords.v = top;
        quads[i].bl.texCoords.u = left;
        quads[i].bl.texCoords.v = bottom;
        quads[i].br.texCoords.u = right;
        quads[i].br.texCoords.v = bottom;

        // Positions are in points, unlike the pixel sizes above: character 2 with a cell width of
        // 16 spans 32 to 48. y grows upwards while v grows downwards, so the corners at height h
        // take the smaller v.
        float x0 = static_cast<float>(i * m_uItemWidth);
        float x1 = static_cast<float>(i * m_uItemWidth + m_uItemWidth);
        float h = static_cast<float>(m_uItemHeight);
        quads[i].bl.vertices = vertex3(x0, 0, 0);
        quads[i].br.vertices = vertex3(x1, 0, 0);
        quads[i].tl.vertices = vertex3(x0, h, 0);
        quads[i].tr.vertices = vertex3(x1, h, 0);
        quads[i].tl.colors = c;
        quads[i].tr.colors = c;
        quads[i].bl.colors = c;
        quads[i].br.colors = c;
    }
    if (n > 0) {
        m_pTextureAtlas->setDirty(true);
        // The total grows here and is not reduced for a shorter text; setString records the new
        // length in m_uQuadsToDraw.
        unsigned int totalQuads = m_pTextureAtlas->getTotalQuads();
        if (n > totalQuads) {
            m_pTextureAtlas->increaseTotalQuadsWith(n - totalQuads);
        }
    }
}

void CCLabelAtlas::setString(const char* label)
{
    if (!label) {
        label = "";
    }
    unsigned int len = static_cast<unsigned int>(strlen(label));
    // Room must exist before updateAtlasValues runs, since that method leaves the quads untouched
    // when the text exceeds the capacity.
    if (len > m_pTextureAtlas->getTotalQuads()) {
        m_pTextureAtlas->resizeCapacity(len);
    }
    m_sString.clear();
    m_sString = label;
    updateAtlasValues();

    // In points, one row high: 5 bytes in cells of 16 by 20 give 80 by 20.
    CCSize s = CCSize(static_cast<float>(len * m_uItemWidth), static_cast<float>(m_uItemHeight));
    setContentSize(s);
    m_uQuadsToDraw = len;
}

// The pointer leads into the label's own string and is good until the next setString.
const char* CCLabelAtlas::getString(void)
{
    return m_sString.c_str();
}

NS_CC_END
