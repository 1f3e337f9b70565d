/*
 * Lays out a string as child sprites, one per drawable character of a bitmap font, with optional
 * wrapping and alignment. Two texts are kept: m_sInitialString as the caller set it, and m_sString
 * as it is laid out, with added line breaks. updateLabel copies the first into the second, lets
 * wrapText add breaks by measuring the sprites, and then has alignText shift whole lines.
 * createFontChars tags a sprite with its character's index in m_sString, and the two layout steps
 * find sprites by that index, so text and sprites must match. A change of text hides the sprites
 * for reuse instead of removing them.
 */
#include "label_nodes/CCLabelBMFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "support/ccUTF8.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

static const ccColor3B kWhite = {255, 255, 255};

// Existing labels keep working, because each holds its own reference to its configuration.
void CCLabelBMFont::purgeCachedData()
{
    FNTConfigRemoveCache();
}

CCLabelBMFont* CCLabelBMFont::create()
{
    CCLabelBMFont* pRet = new CCLabelBMFont();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset)
{
    CCLabelBMFont* pRet = new CCLabelBMFont();
    if (pRet->initWithString(str, fntFile, width, alignment, imageOffset)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width, CCTextAlignment alignment)
{
    return create(str, fntFile, width, alignment, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width)
{
    return create(str, fntFile, width, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile)
{
    return create(str, fntFile, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

// Gives a label without a font: it holds text but creates no sprites until setFntFile supplies a
// configuration.
bool CCLabelBMFont::init()
{
    return initWithString(nullptr, nullptr, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont::CCLabelBMFont()
    : m_pAlignment(kCCTextAlignmentCenter), m_fWidth(-1.0f), m_pConfiguration(nullptr),
      m_bLineBreakWithoutSpaces(false), m_tImageOffset(CCPointZero), m_cDisplayedOpacity(255),
      m_cRealOpacity(255), m_tDisplayedColor(kWhite), m_tRealColor(kWhite), m_bCascadeColorEnabled(true),
      m_bCascadeOpacityEnabled(true), m_bIsOpacityModifyRGB(false)
{
}

CCLabelBMFont::~CCLabelBMFont()
{
    CC_SAFE_RELEASE(m_pConfiguration);
}

// Text and font file come together or are both null. On a failure after the configuration is
// stored, the reference is given back by the destructor.
bool CCLabelBMFont::initWithString(const char* theString, const char* fntFile, float width,
                                   CCTextAlignment alignment, CCPoint imageOffset)
{
    CCAssert(!m_pConfiguration, "re-init is no longer supported");
    CCAssert((theString && fntFile) || (theString == nullptr && fntFile == nullptr),
             "Invalid params for CCLabelBMFont");
    if (m_pConfiguration) {
        return false;
    }

    CCTexture2D* texture = nullptr;
    if (fntFile) {
        CCBMFontConfiguration* newConf = FNTConfigLoadFile(fntFile);
        if (!newConf) {
            CCLog("talvo2d: WARNING. CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile);
            return false;
        }
        // The cache owns the configuration; this reference keeps it valid for the label when the
        // cache is purged.
        newConf->retain();
        CC_SAFE_RELEASE(m_pConfiguration);
        m_pConfiguration = newConf;
        m_sFntFile = fntFile;
        texture = CCTextureCache::sharedTextureCache()->addImage(m_pConfiguration->getAtlasName());
        if (!texture) {
            CCLog("talvo2d: WARNING. CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile);
            return false;
        }
    } else {
        // The batch node needs a texture even when there is no font, so it gets an empty one.
        texture = new CCTexture2D();
        texture->autorelease();
    }

    if (!theString) {
        theString = "";
    }
    // The byte length is enough as a capacity: UTF-8 has at least as many bytes as UTF-16 has code
    // units.
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(strlen(theString)))) {
        return false;
    }

    m_fWidth = width;
    m_pAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = kWhite;
    m_bCascadeOpacityEnabled = true;
    m_bCascadeColorEnabled = true;
    setContentSize(CCSizeZero);
    // With premultiplied alpha the colour channels have to be scaled along with the opacity, so
    // the sprites are told which kind of image they draw from.
    m_bIsOpacityModifyRGB = m_pobTextureAtlas->getTexture()->hasPremultipliedAlpha();
    // Written to the field directly; the setAnchorPoint of this class would run the layout here,
    // before the text is set.
    m_obAnchorPoint = CCPoint(0.5f, 0.5f);
    m_tImageOffset = imageOffset;

    // Comes last because the layout reads the width, alignment, image offset and colours set
    // above.
    setString(theString, true);
    return true;
}

// The key has to be packed as CCBMFontConfiguration::kerningKey packs it, first character in the
// upper 16 bits. A pair without an entry gives 0.
int CCLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second)
{
    if (!m_pConfiguration || !m_pConfiguration->hasKerning()) {
        return 0;
    }
    unsigned int key = (static_cast<unsigned int>(first) << 16) | (second & 0xffff);
    return m_pConfiguration->kerningAmount(static_cast<int>(key));
}

// Places a sprite for each drawable character of m_sString. The pen position and the font metrics
// are in pixels; they are divided by the content scale factor when handed to a sprite or to the
// content size. A sprite's tag is its character's index in m_sString, newlines counted, so
// newlines and characters that the font lacks leave gaps in the tags.
void CCLabelBMFont::createFontChars()
{
    unsigned int stringLen = static_cast<unsigned int>(m_sString.size());
    if (stringLen == 0 || !m_pConfiguration) {
        // A label without a font has nothing to draw.
        return;
    }
    float f = CCDirector::sharedDirector()->getContentScaleFactor();
    int commonHeight = m_pConfiguration->m_nCommonHeight;

    unsigned int quantityOfLines = 1;
    // A newline in the last position is not counted: "a\nb\n" has two lines.
    for (unsigned int i = 0; i + 1 < stringLen; ++i) {
        if (m_sString[i] == '\n') {
            quantityOfLines++;
        }
    }
    float totalHeight = static_cast<float>(commonHeight * static_cast<int>(quantityOfLines));
    float nextFontPositionX = 0;
    // y grows upwards, so the first line starts highest. Two lines of height 20 give a total of
    // 40; the first line starts at 20 and the newline takes the pen to 0.
    float nextFontPositionY = static_cast<float>(commonHeight * static_cast<int>(quantityOfLines - 1));
    unsigned short prev = 0xFFFF;
    float longestLine = 0;
    const _BMFontDef* lastDrawn = nullptr;
    std::set<unsigned int>* charSet = m_pConfiguration->getCharacterSet();

    for (unsigned int i = 0; i < stringLen; ++i) {
        unsigned short c = m_sString[i];
        if (c == '\n') {
            nextFontPositionX = 0;
            nextFontPositionY -= commonHeight;
            continue;
        }
        // A skipped character moves neither the pen nor prev, so the characters around it are
        // spaced and kerned as neighbours.
        if (!charSet || charSet->find(c) == charSet->end()) {
            char msg[128];
            snprintf(msg, sizeof(msg), "talvo2d::CCLabelBMFont: Attempted to use character not defined in this bitmap: %d", c);
            CCLog("%s : %s", "createFontChars", msg);
            continue;
        }
        int kerningAmount = kerningAmountForFirst(prev, c);
        // The set and the glyph table are separate and the table can be purged on its own, so
        // membership in the set does not prove that a glyph exists.
        const _BMFontDef* fontDef = m_pConfiguration->fontDefForChar(c);
        if (!fontDef) {
            char msg[96];
            snprintf(msg, sizeof(msg), "talvo2d::CCLabelBMFont: characer not found %d", c);
            CCLog("%s : %s", "createFontChars", msg);
            continue;
        }

        CCRect rect = fontDef->rect;
        // The sprite's rectangle is in points, and the image offset is added after the division,
        // so it is in points too.
        rect = CCRect(rect.origin.x / f, rect.origin.y / f, rect.size.width / f, rect.size.height / f);
        rect.origin.x += m_tImageOffset.x;
        rect.origin.y += m_tImageOffset.y;

        // A sprite left from an earlier text at this index is used again; setTextureRect below
        // gives it the new glyph.
        CCSprite* fontChar = static_cast<CCSprite*>(getChildByTag(static_cast<int>(i)));
        if (fontChar) {
            fontChar->setVisible(true);
        } else {
            fontChar = new CCSprite();
            fontChar->initWithTexture(m_pobTextureAtlas->getTexture(), rect);
            addChild(fontChar, static_cast<int>(i), static_cast<int>(i));
            // addChild holds its own reference, so the one from new is given up.
            fontChar->release();
            // A new sprite starts with its own defaults and must take over the label's state;
            // later changes reach it through the update methods.
            fontChar->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            fontChar->updateDisplayedColor(m_tDisplayedColor);
            fontChar->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
        fontChar->setTextureRect(rect, false, rect.size);

        // The position is that of the glyph's centre. With an offset of 1 and a width of 10 at pen
        // 0, px is 6, or 3 points at a factor of 2. yOffset counts down from the top of the line:
        // height 20, offset 4 and a glyph 12 high give py = 16 - 6 = 10.
        float px = nextFontPositionX + fontDef->xOffset + fontDef->rect.size.width * 0.5f + kerningAmount;
        float py = nextFontPositionY + (commonHeight - fontDef->yOffset) - rect.size.height * 0.5f * f;
        fontChar->setPosition(CCPoint(px / f, py / f));

        nextFontPositionX += fontDef->xAdvance + kerningAmount;
        prev = c;
        if (longestLine < nextFontPositionX) {
            longestLine = nextFontPositionX;
        }
        lastDrawn = fontDef;
    }

    CCSize tmpSize;
    // A glyph image can be wider than its advance. With a longest line of 50, a last glyph 12 wide
    // and an advance of 10, the width becomes 52, so that the glyph is not cut short.
    if (lastDrawn && lastDrawn->xAdvance < lastDrawn->rect.size.width) {
        tmpSize.width = longestLine + lastDrawn->rect.size.width - lastDrawn->xAdvance;
    } else {
        tmpSize.width = longestLine;
    }
    tmpSize.height = totalHeight;
    setContentSize(CCSize(tmpSize.width / f, tmpSize.height / f));
}

void CCLabelBMFont::setString(const char* newString)
{
    setString(newString, true);
}

void CCLabelBMFont::setCString(const char* label)
{
    setString(label, true);
}

void CCLabelBMFont::setString(const char* newString, bool needUpdateLabel)
{
    if (!newString) {
        newString = "";
    }
    // The UTF-8 copy follows the caller's text alone; layout passes come with false and leave it
    // as it is.
    if (needUpdateLabel) {
        m_sInitialStringUTF8 = newString;
    }
    // The converter returns an array that belongs to this method. A null result would be treated
    // as empty text below.
    unsigned short* utf16String = cc_utf8_to_utf16(newString, -1, nullptr);
    setString(utf16String, needUpdateLabel);
    delete[] utf16String;
}

// The code units up to the terminating 0 (none for a null source).
static std::vector<unsigned short> copyUTF16StringN(const unsigned short* str)
{
    std::vector<unsigned short> copy;
    if (str) {
        for (const unsigned short* p = str; *p; ++p) {
            copy.push_back(*p);
        }
    }
    return copy;
}

// With needUpdateLabel the text goes to m_sInitialString, and updateLabel brings it into m_sString
// by calling back with false. That second call does not reach updateLabel, which ends the
// recursion.
void CCLabelBMFont::setString(unsigned short* newString, bool needUpdateLabel)
{
    std::vector<unsigned short> copy = copyUTF16StringN(newString);
    if (needUpdateLabel) {
        m_sInitialString = copy;
    } else {
        m_sString = copy;
    }

    // createFontChars shows again the sprites it uses. Without this step a shorter text would
    // leave the tail of the longer one on screen.
    if (m_pChildren && m_pChildren->count() != 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            CCNode* pNode = static_cast<CCNode*>(child);
            if (pNode) {
                pNode->setVisible(false);
            }
        }
    }
    createFontChars();
    if (needUpdateLabel) {
        updateLabel();
    }
}

// Gives the text as the caller set it in UTF-8, without the breaks that wrapText adds.
const char* CCLabelBMFont::getString()
{
    return m_sInitialStringUTF8.c_str();
}

// ------------------------------------------------------- colour, opacity

const ccColor3B& CCLabelBMFont::getColor()
{
    return m_tRealColor;
}

const ccColor3B& CCLabelBMFont::getDisplayedColor()
{
    return m_tDisplayedColor;
}

// The real colour is what the caller asked for; the displayed one is that colour multiplied by the
// parent's. A parent that does not cascade counts as white, which changes nothing.
void CCLabelBMFont::setColor(const ccColor3B& color3)
{
    m_tDisplayedColor = m_tRealColor = color3;
    if (m_bCascadeColorEnabled) {
        ccColor3B parentColor = kWhite;
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(getParent());
        if (pParent && pParent->isCascadeColorEnabled()) {
            parentColor = pParent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

GLubyte CCLabelBMFont::getOpacity()
{
    return m_cRealOpacity;
}

GLubyte CCLabelBMFont::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

// Works as setColor does, with 255 as the neutral parent value.
void CCLabelBMFont::setOpacity(GLubyte opacity)
{
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        GLubyte parentOpacity = 255;
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(getParent());
        if (pParent && pParent->isCascadeOpacityEnabled()) {
            parentOpacity = pParent->getDisplayedOpacity();
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

void CCLabelBMFont::setOpacityModifyRGB(bool var)
{
    m_bIsOpacityModifyRGB = var;
    // Sprites created later pick the flag up in createFontChars.
    if (m_pChildren && m_pChildren->count() != 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            CCRGBAProtocol* pRGBA = dynamic_cast<CCRGBAProtocol*>(child);
            if (pRGBA) {
                pRGBA->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            }
        }
    }
}

bool CCLabelBMFont::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

// Computed from the real opacity, so repeated calls do not fade the label further. A real 128
// under a parent of 128 gives 64, the fraction being dropped.
void CCLabelBMFont::updateDisplayedOpacity(GLubyte parentOpacity)
{
    m_cDisplayedOpacity = static_cast<GLubyte>(m_cRealOpacity * parentOpacity / 255.0);
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(m_pChildren, pObj) {
        CCSprite* item = static_cast<CCSprite*>(pObj);
        item->updateDisplayedOpacity(m_cDisplayedOpacity);
    }
}

// Multiplies channel by channel from the real colour: 200 under a parent channel of 128 gives 100.
// The sprites receive the product, not the parent's colour.
void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor)
{
    m_tDisplayedColor.r = static_cast<GLubyte>(m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = static_cast<GLubyte>(m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = static_cast<GLubyte>(m_tRealColor.b * parentColor.b / 255.0);
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(m_pChildren, pObj) {
        CCSprite* item = static_cast<CCSprite*>(pObj);
        item->updateDisplayedColor(m_tDisplayedColor);
    }
}

// Kept as the label has always answered: the stored flags steer setColor
// and setOpacity, while these report false to the label's children.
bool CCLabelBMFont::isCascadeColorEnabled()
{
    return false;
}

void CCLabelBMFont::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    m_bCascadeColorEnabled = cascadeColorEnabled;
}

bool CCLabelBMFont::isCascadeOpacityEnabled()
{
    return false;
}

void CCLabelBMFont::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    m_bCascadeOpacityEnabled = cascadeOpacityEnabled;
}

// ------------------------------------------------------------------ layout

CCSprite* CCLabelBMFont::visibleCharAt(unsigned int position)
{
    CCSprite* s = static_cast<CCSprite*>(getChildByTag(static_cast<int>(position)));
    // A hidden sprite is left over from an earlier text and does not stand for a character of the
    // present one, so it counts as absent.
    return (s && s->isVisible()) ? s : nullptr;
}

static void appendTo(std::vector<unsigned short>& dst, const std::vector<unsigned short>& src)
{
    dst.insert(dst.end(), src.begin(), src.end());
}

// Breaks the text into lines no wider than m_fWidth where it can. It measures the sprites of the
// layout already made, so createFontChars must have run on the same m_sString. multiline_string
// holds the text already settled and last_word the word still open; a break is put between the
// two.
void CCLabelBMFont::wrapText()
{
    std::vector<unsigned short> multiline_string;
    std::vector<unsigned short> last_word;
    bool startOfWord = false;   // open word start
    bool startOfLine = false;   // open line start
    float startOfWordX = 0;
    float startOfLineX = 0;

    const unsigned int stringLength = static_cast<unsigned int>(m_sString.size());
    for (unsigned int j = 0; j < stringLength; ++j) {
        unsigned short character = m_sString[j];
        if (character == '\n') {
            cc_utf8_trim_ws(&last_word);
            last_word.push_back('\n');
            appendTo(multiline_string, last_word);
            last_word.clear();
            startOfWord = false;
            startOfLine = false;
            continue;
        }

        CCSprite* characterSprite = visibleCharAt(j);
        if (!characterSprite) {
            // A character the font lacks takes no room: keep it in the text.
            last_word.push_back(character);
            continue;
        }

        bool openedLineHere = false;
        if (!startOfWord) {
            // Remembered because the whole word may have to move down: its left edge then becomes
            // the left edge of the new line.
            startOfWordX = getLetterPosXLeft(characterSprite);
            startOfWord = true;
        }
        if (!startOfLine) {
            startOfLineX = startOfWordX;
            startOfLine = true;
            openedLineHere = true;
        }

        // Tested before the width, so a space that sticks out beyond the edge does not cause a
        // break.
        if (isspace_unicode(character)) {
            last_word.push_back(character);
            appendTo(multiline_string, last_word);
            last_word.clear();
            startOfWord = false;
            continue;
        }

        // Both edges come from the existing layout, so their difference is the width of the line
        // so far, whatever its position. They include the x scale, so m_fWidth is compared with
        // the scaled size.
        bool overflows = getLetterPosXRight(characterSprite) - startOfLineX > m_fWidth;
        if (overflows && !m_bLineBreakWithoutSpaces) {
            last_word.push_back(character);
            // The break goes before the open word. With glyphs 10 wide and a width of 40, the
            // second b of "aa bb" ends at 50: "aa " is trimmed, a newline added, and "bb" follows
            // it.
            int found = cc_utf8_find_last_not_char(multiline_string, ' ');
            if (found != -1) {
                cc_utf8_trim_ws(&multiline_string);
            } else {
                multiline_string.clear();
            }
            // With nothing before the word no newline is added, so a first word that is too long
            // does not push itself below an empty line.
            if (!multiline_string.empty()) {
                multiline_string.push_back('\n');
            }
            // The word stays open, so the next character starts the line at startOfWordX, the left
            // edge of the word that moved down.
            startOfLine = false;
            continue;
        }
        // Breaks inside the word. With glyphs 10 wide and a width of 30, "abcd" becomes "abc" and
        // "d". The openedLineHere test keeps a glyph wider than the whole width from being
        // preceded by an empty line.
        if (overflows && m_bLineBreakWithoutSpaces && !openedLineHere) {
            cc_utf8_trim_ws(&last_word);
            last_word.push_back('\n');
            appendTo(multiline_string, last_word);
            last_word.clear();
            // This character starts the new line.
            startOfWordX = getLetterPosXLeft(characterSprite);
            startOfLineX = startOfWordX;
            startOfWord = true;
            startOfLine = true;
        }
        // A glyph wider than the width on a line of its own stays there.
        last_word.push_back(character);
    }
    appendTo(multiline_string, last_word);

    // setString reads up to a 0, so the terminator is required. Passing false stores the broken
    // text in m_sString and lays it out again, leaving m_sInitialString without the breaks.
    multiline_string.push_back(0);
    setString(multiline_string.data(), false);
}

// Shifts the lines from the left-aligned positions that createFontChars gives. The shift is added
// to the current positions, so it must follow a fresh layout; a second run on its own would start
// from lines already moved.
void CCLabelBMFont::alignText()
{
    std::vector<unsigned short> lastLine;
    int lineNumber = 0;
    unsigned int finished = 0;
    const unsigned int stringLength = static_cast<unsigned int>(m_sString.size());
    // Runs one step past the end, where c is 0, so that a last line without a newline is closed
    // too.
    for (unsigned int ctr = 0; ctr <= stringLength; ++ctr) {
        unsigned short c = ctr < stringLength ? m_sString[ctr] : 0;
        if (c != '\n' && c != 0) {
            lastLine.push_back(c);
            continue;
        }
        // An empty line has no sprite to measure, but its newline still takes up an index.
        if (lastLine.empty()) {
            lineNumber++;
            continue;
        }
        unsigned int lineLength = static_cast<unsigned int>(lastLine.size());
        // finished counts the characters of closed lines and lineNumber their newlines. In
        // "ab\ncd" the second line has 2 + 2 - 1 + 1 = 4, the index of d.
        unsigned int index = finished + lineLength - 1 + lineNumber;
        CCSprite* lastChar = visibleCharAt(index);
        if (lastChar) {
            // Lines start at x = 0, so the right edge of the last glyph is the width of the line.
            // In a label 100 wide, a line of 60 moves by 20 when centred and by 40 when aligned
            // right.
            float lineWidth = lastChar->getPosition().x + lastChar->getContentSize().width / 2.0f;
            float shift = 0;
            switch (m_pAlignment) {
            case kCCTextAlignmentCenter:
                shift = getContentSize().width / 2.0f - lineWidth / 2.0f;
                break;
            case kCCTextAlignmentRight:
                shift = getContentSize().width - lineWidth;
                break;
            default:
                break;
            }
            if (shift != 0) {
                for (unsigned int j = 0; j < lineLength; ++j) {
                    CCSprite* characterSprite = visibleCharAt(finished + j + lineNumber);
                    if (characterSprite) {
                        characterSprite->setPosition(ccpAdd(characterSprite->getPosition(), CCPoint(shift, 0)));
                    }
                }
            }
        }
        // A line whose last character the font lacks is closed unshifted,
        // so that its characters are not counted with the next line.
        finished += lineLength;
        lineNumber++;
        lastLine.clear();
    }
}

// Starts again from the caller's text, so breaks from an earlier width disappear before new ones
// are made. Wrapping has to come before alignment, because it changes the lines and lays the
// sprites out afresh.
void CCLabelBMFont::updateLabel()
{
    // m_sInitialString is stored without a terminator; the 0 is there just long enough to be
    // copied along for setString.
    m_sInitialString.push_back(0);
    std::vector<unsigned short> initial = m_sInitialString;
    m_sInitialString.pop_back();
    setString(initial.data(), false);

    // A width of zero or less turns wrapping off and leaves the newlines of the text as the only
    // breaks.
    if (m_fWidth > 0) {
        wrapText();
    }
    if (m_pAlignment != kCCTextAlignmentLeft) {
        alignText();
    }
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment)
{
    m_pAlignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width)
{
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

// Wrapping compares scaled glyph positions with m_fWidth, so another scale can move the breaks.
void CCLabelBMFont::setScale(float scale)
{
    CCSpriteBatchNode::setScale(scale);
    updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX)
{
    CCSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY)
{
    CCSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CCPoint& point)
{
    // An unchanged anchor skips the layout pass.
    if (!point.equals(getAnchorPoint())) {
        CCSpriteBatchNode::setAnchorPoint(point);
        updateLabel();
    }
}

// Subtracts the part of the sprite left of its anchor: position 30, width 10, scale 2 and anchor
// 0.5 give 60 - 10 = 50.
float CCLabelBMFont::getLetterPosXLeft(CCSprite* sp)
{
    return sp->getPosition().x * getScaleX() - (sp->getContentSize().width * getScaleX() * sp->getAnchorPoint().x);
}

// Adds the same anchor share as the left edge subtracts, which gives the right edge for a centred
// anchor: 60 + 10 = 70 for the numbers above.
float CCLabelBMFont::getLetterPosXRight(CCSprite* sp)
{
    return sp->getPosition().x * getScaleX() + (sp->getContentSize().width * getScaleX() * sp->getAnchorPoint().x);
}

void CCLabelBMFont::setFntFile(const char* fntFile)
{
    if (!fntFile || m_sFntFile == fntFile) {
        return;
    }
    // Both the configuration and the texture are fetched before a member changes, so a failure of
    // either leaves the old font whole.
    CCBMFontConfiguration* newConf = FNTConfigLoadFile(fntFile);
    if (!newConf) {
        // Font files are package data: the label keeps the font it has.
        CCLog("%s: %s", "CCLabelBMFont: Impossible to create font. Please check file", fntFile);
        return;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(newConf->getAtlasName());
    if (!texture) {
        CCLog("%s: %s", "CCLabelBMFont: Impossible to create font. Please check file", fntFile);
        return;
    }
    m_sFntFile = fntFile;
    newConf->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = newConf;
    // Has to come before createFontChars, which creates new sprites with the texture of the atlas.
    setTexture(texture);
    // Hidden first, so that a position the new font lacks shows nothing
    // rather than the old font's rectangle.
    if (m_pChildren) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child) {
            static_cast<CCNode*>(child)->setVisible(false);
        }
    }
    createFontChars();
}

const char* CCLabelBMFont::getFntFile()
{
    return m_sFntFile.c_str();
}

// Adds the configuration, which this class retains itself, to what the base class reports.
void CCLabelBMFont::heldObjects(CCHeldObjects& held)
{
    CCSpriteBatchNode::heldObjects(held);
    held.kept(m_pConfiguration);
}

NS_CC_END
