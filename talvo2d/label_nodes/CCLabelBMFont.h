/*
 * Declares a text node that builds its characters from a font file named by the caller, and keeps
 * the text both as 16-bit units and as a UTF-8 string. Text comes in through the setString
 * overloads, as a C string or as 16-bit units. Width, alignment and the line-break flag are stored
 * beside it, so the layout can be redone without the caller passing the text again. Opacity and
 * colour are each held as a real and a displayed value, because the label implements
 * CCRGBAProtocol itself.
 */
#ifndef TALVO2D_LABEL_NODES_CCLABELBMFONT_H
#define TALVO2D_LABEL_NODES_CCLABELBMFONT_H

#include <string>
#include <vector>

#include "CCProtocols.h"
#include "label_nodes/CCLabelProtocol.h"
#include "label_nodes/CCBMFontConfiguration.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTexture2D.h"

NS_CC_BEGIN

class CCSprite;

// Negative, so it cannot be mistaken for a real line width.
#define kCCLabelAutomaticWidth -1

// A text drawn with a bitmap font: the label is a batch node over the
// font's page, and each drawn character is a child sprite tagged with its
// position in the displayed string. It kerns, breaks lines at newlines,
// can wrap to a width (at words or anywhere) and aligns each line.
class CC_DLL CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCLabelBMFont();
    virtual ~CCLabelBMFont();

    static void purgeCachedData();

    static CCLabelBMFont* create();
    static CCLabelBMFont* create(const char* str, const char* fntFile);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                 CCPoint imageOffset);

    virtual bool init();
    // Only the text and the font file must be given; left out, the rest mean automatic width, left
    // alignment and no image offset.
    bool initWithString(const char* str, const char* fntFile, float width = kCCLabelAutomaticWidth,
                        CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPointZero);

    // CCLabelProtocol
    virtual void setString(const char* newString);
    virtual void setString(const char* newString, bool needUpdateLabel);
    virtual const char* getString();
    virtual void setCString(const char* label);
    virtual void updateLabel();
    virtual void setAlignment(CCTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    // CCRGBAProtocol
    virtual bool isOpacityModifyRGB();
    virtual void setOpacityModifyRGB(bool isOpacityModifyRGB);
    virtual GLubyte getOpacity();
    virtual GLubyte getDisplayedOpacity();
    virtual void setOpacity(GLubyte opacity);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual bool isCascadeOpacityEnabled();
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const ccColor3B& getColor();
    virtual const ccColor3B& getDisplayedColor();
    virtual void setColor(const ccColor3B& color);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual bool isCascadeColorEnabled();
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);

    // There is no length argument, so the end of the text has to be marked in the data itself.
    // Because this overload sits beside the const char* one, a bare nullptr as first argument is
    // ambiguous and needs a cast.
    virtual void setString(unsigned short* newString, bool needUpdateLabel);

    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    virtual void setAnchorPoint(const CCPoint& var);

    void setFntFile(const char* fntFile);
    const char* getFntFile();

    int kerningAmountForFirst(unsigned short first, unsigned short second);
    float getLetterPosXLeft(CCSprite* characterSprite);
    float getLetterPosXRight(CCSprite* characterSprite);

    // Hands out the label's own pointer without adding a reference, so a caller that keeps it
    // longer than the label must retain it.
    CCBMFontConfiguration* getConfiguration() { return m_pConfiguration; }

protected:
    void createFontChars();
    // Glyph sprite at a position of the displayed string, when it shows.
    CCSprite* visibleCharAt(unsigned int position);
    void wrapText();
    void alignText();

    // One element holds 16 bits, so a character above U+FFFF does not fit in a single element.
    std::vector<unsigned short> m_sString;
    std::string m_sFntFile;
    std::vector<unsigned short> m_sInitialString;
    std::string m_sInitialStringUTF8;
    CCTextAlignment m_pAlignment;
    float m_fWidth;
    CCBMFontConfiguration* m_pConfiguration;
    bool m_bLineBreakWithoutSpaces;
    CCPoint m_tImageOffset;
    GLubyte m_cDisplayedOpacity;
    // Kept apart from the displayed value so that a parent's opacity can be applied without losing
    // the label's own.
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
    bool m_bIsOpacityModifyRGB;
};

NS_CC_END

#endif
