/*
 * Declares a label node that is a sprite and a label protocol at once: the sprite side shows a
 * texture, and the label side takes the string to draw into it. The text, font, size, alignment,
 * shadow, stroke and fill colour are kept as separate fields, and the same settings can also
 * travel together in one _ccFontDefinition, in either direction. Effect setters take a flag, true
 * by default, for whether the texture is to be updated.
 */
#ifndef TALVO2D_LABEL_NODES_CCLABELTTF_H
#define TALVO2D_LABEL_NODES_CCLABELTTF_H

#include <string>

#include "CCProtocols.h"
#include "label_nodes/CCLabelProtocol.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"

NS_CC_BEGIN

// A text rendered with a system font into a texture of its own: every
// change that affects the picture renders the whole text again.
class CC_DLL CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    virtual ~CCLabelTTF();

    const char* description();

    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment);
    // No parameter has a default, so a caller that wants a vertical alignment has to give the box
    // and the horizontal alignment too.
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment);
    static CCLabelTTF* createWithFontDefinition(const char* string, _ccFontDefinition& textDefinition);

    bool initWithString(const char* string, const char* fontName, float fontSize);
    bool initWithString(const char* string, const char* fontName, float fontSize,
                        const CCSize& dimensions, CCTextAlignment hAlignment);
    bool initWithString(const char* string, const char* fontName, float fontSize,
                        const CCSize& dimensions, CCTextAlignment hAlignment,
                        CCVerticalTextAlignment vAlignment);
    bool initWithStringAndTextDefinition(const char* string, _ccFontDefinition& textDefinition);

    void setTextDefinition(_ccFontDefinition* theDefinition);
    // A new definition in points; the caller deletes it.
    _ccFontDefinition* getTextDefinition();

    // The flag defaults to true, so a caller that sets shadow, stroke and fill in a row passes
    // false itself where it wants no update for that call.
    void enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const ccColor3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const ccColor3B& tintColor, bool mustUpdateTexture = true);

    virtual bool init();

    virtual void setString(const char* label);
    virtual const char* getString(void);

    CCTextAlignment getHorizontalAlignment();
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment();
    void setVerticalAlignment(CCVerticalTextAlignment verticalAlignment);
    CCSize getDimensions();
    void setDimensions(const CCSize& dim);
    float getFontSize();
    void setFontSize(float fontSize);
    const char* getFontName();
    void setFontName(const char* fontName);

protected:
    bool updateTexture();
    void _updateWithTextDefinition(_ccFontDefinition& textDefinition, bool mustUpdateTexture = true);
    _ccFontDefinition _prepareTextDefinition(bool adjustForResolution = false);

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    // Held through a pointer, unlike m_string, so it can be null, and a member-wise copy of the
    // label would share one string.
    std::string* m_pFontName;
    float m_fFontSize;
    std::string m_string;
    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowOpacity;
    float m_shadowBlur;
    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;
    // No enabled flag goes with the fill colour, unlike the shadow and the stroke.
    ccColor3B m_textFillColor;
};

NS_CC_END

#endif
