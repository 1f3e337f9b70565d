/*
 * Shows a text by rendering the whole string into one texture and displaying that texture as a
 * sprite. The setters store their value and, when it really changed, lead to updateTexture, which
 * packs the fields into a _ccFontDefinition, lets a new CCTexture2D draw from it and fits the
 * sprite to the result. Setters for text box, font and alignment render at once if there is text,
 * while those for shadow, stroke and fill leave that choice to the caller through a flag. Fields
 * hold unscaled values; the content scale factor is applied only while a definition is prepared
 * for rendering.
 */
#include "label_nodes/CCLabelTTF.h"

#include "CCDirector.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "support/Saturate.h"

NS_CC_BEGIN

static const ccColor3B kWhite3 = {255, 255, 255};

CCLabelTTF::CCLabelTTF()
    : m_hAlignment(kCCTextAlignmentCenter), m_vAlignment(kCCVerticalTextAlignmentTop), m_pFontName(nullptr),
      m_fFontSize(0.0f), m_shadowEnabled(false), m_shadowOpacity(0.0f), m_shadowBlur(0.0f),
      m_strokeEnabled(false), m_strokeColor(kWhite3), m_strokeSize(0.0f), m_textFillColor(kWhite3)
{
}

CCLabelTTF::~CCLabelTTF()
{
    // The label owns this heap string; the macro also copes with a label whose font name was never
    // set.
    CC_SAFE_DELETE(m_pFontName);
    m_string.clear();
}

CCLabelTTF* CCLabelTTF::create()
{
    CCLabelTTF* pRet = new CCLabelTTF();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    // A label that failed to initialise was not yet autoreleased, so it is deleted directly. On
    // success the pool holds the only reference, and the caller must retain the label or add it to
    // a parent to keep it.
    delete pRet;
    return nullptr;
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize)
{
    // Labels made this way are centred, whereas the three-argument initWithString passes left
    // alignment.
    return create(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment)
{
    return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    CCLabelTTF* pRet = new CCLabelTTF();
    if (pRet->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* string, _ccFontDefinition& textDefinition)
{
    CCLabelTTF* pRet = new CCLabelTTF();
    if (pRet->initWithStringAndTextDefinition(string, textDefinition)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCLabelTTF::init()
{
    return initWithString("", "Helvetica", 12);
}

bool CCLabelTTF::initWithString(const char* label, const char* fontName, float fontSize)
{
    return initWithString(label, fontName, fontSize, CCSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* label, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment)
{
    return initWithString(label, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    m_tDimensions = CCSize(dimensions.width, dimensions.height);
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    CC_SAFE_DELETE(m_pFontName);
    // std::string cannot be built from a null pointer, hence the test on fontName.
    m_pFontName = new std::string(fontName ? fontName : "");
    m_fFontSize = fontSize;
    // Has to come last: setString may render straight away, and it reads the dimensions,
    // alignments and font stored above.
    setString(string);
    return true;
}

bool CCLabelTTF::initWithStringAndTextDefinition(const char* string, _ccFontDefinition& textDefinition)
{
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureColor"));
    // Passing false holds the render back, since the string is not stored yet; setString below
    // then draws once with both.
    _updateWithTextDefinition(textDefinition, false);
    setString(string);
    return true;
}

void CCLabelTTF::setString(const char* string)
{
    CCAssert(string != nullptr, "Invalid string");
    if (!string) {
        // Scripts can pass nothing: such a call changes nothing.
        return;
    }
    // Rendering is costly, so an unchanged text is skipped. A new label holds an empty text, so
    // giving it an empty one creates no texture.
    if (m_string.compare(string) != 0) {
        m_string = string;
        updateTexture();
    }
}

const char* CCLabelTTF::getString()
{
    // The pointer belongs to m_string and goes stale once the text changes, so copy it to keep it.
    return m_string.c_str();
}

const char* CCLabelTTF::description()
{
    // The characters belong to an autoreleased CCString and last only until the pool is drained.
    return CCString::createWithFormat("<CCLabelTTF | FontName = %s, FontSize = %.1f>",
                                      m_pFontName ? m_pFontName->c_str() : "", m_fFontSize)
        ->getCString();
}

CCTextAlignment CCLabelTTF::getHorizontalAlignment()
{
    return m_hAlignment;
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment)
{
    if (alignment != m_hAlignment) {
        m_hAlignment = alignment;
        // Without text there is nothing to draw; the stored value is picked up when setString
        // later renders.
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

CCVerticalTextAlignment CCLabelTTF::getVerticalAlignment()
{
    return m_vAlignment;
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment)
{
    if (verticalAlignment != m_vAlignment) {
        m_vAlignment = verticalAlignment;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

CCSize CCLabelTTF::getDimensions()
{
    return m_tDimensions;
}

void CCLabelTTF::setDimensions(const CCSize& dim)
{
    // Either side differing is enough: going from 200 x 0 to 200 x 50 renders again although the
    // width is the same.
    if (dim.width != m_tDimensions.width || dim.height != m_tDimensions.height) {
        m_tDimensions = dim;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

float CCLabelTTF::getFontSize()
{
    return m_fFontSize;
}

void CCLabelTTF::setFontSize(float fontSize)
{
    if (m_fFontSize != fontSize) {
        m_fFontSize = fontSize;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

const char* CCLabelTTF::getFontName()
{
    // Points into the string that setFontName deletes, so the result must not be kept across a
    // change of font.
    return m_pFontName ? m_pFontName->c_str() : "";
}

void CCLabelTTF::setFontName(const char* fontName)
{
    if (!fontName) {
        return;
    }
    if (!m_pFontName || m_pFontName->compare(fontName) != 0) {
        // The pointer may still be null here, which delete accepts.
        delete m_pFontName;
        m_pFontName = new std::string(fontName);
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

bool CCLabelTTF::updateTexture()
{
    // A fresh texture is made for each render instead of redrawing the current one.
    CCTexture2D* tex = new CCTexture2D();
    _ccFontDefinition texDef = _prepareTextDefinition(true);
    tex->initWithString(m_string.c_str(), &texDef);
    setTexture(tex);
    // Gives up the reference from new. The sprite took its own in setTexture, and that one keeps
    // tex valid for the size query below.
    tex->release();

    CCRect rect = CCRectZero;
    rect.size = tex->getContentSize();
    // The rect starts at the origin and spans the texture's content size, so the sprite shows the
    // entire text and takes its size.
    setTextureRect(rect);
    return true;
}

void CCLabelTTF::enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur,
                              bool updateTextureNow)
{
    // Gathers the differences so that several changed values cost one render, and a repeated
    // identical call costs none.
    bool valueChanged = false;
    if (!m_shadowEnabled) {
        m_shadowEnabled = true;
        valueChanged = true;
    }
    if (m_shadowOffset.width != shadowOffset.width || m_shadowOffset.height != shadowOffset.height) {
        m_shadowOffset = shadowOffset;
        valueChanged = true;
    }
    if (m_shadowOpacity != shadowOpacity) {
        m_shadowOpacity = shadowOpacity;
        valueChanged = true;
    }
    if (m_shadowBlur != shadowBlur) {
        m_shadowBlur = shadowBlur;
        valueChanged = true;
    }
    if (valueChanged && updateTextureNow) {
        updateTexture();
    }
}

void CCLabelTTF::disableShadow(bool updateTextureNow)
{
    if (m_shadowEnabled) {
        // Offset, opacity and blur stay stored. Enabling again with the same values still renders,
        // because the flag itself has changed.
        m_shadowEnabled = false;
        if (updateTextureNow) {
            updateTexture();
        }
    }
}

void CCLabelTTF::enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTextureNow)
{
    bool valueChanged = false;
    if (!m_strokeEnabled) {
        m_strokeEnabled = true;
        valueChanged = true;
    }
    if (m_strokeColor.r != strokeColor.r || m_strokeColor.g != strokeColor.g || m_strokeColor.b != strokeColor.b) {
        m_strokeColor = strokeColor;
        valueChanged = true;
    }
    if (m_strokeSize != strokeSize) {
        m_strokeSize = strokeSize;
        valueChanged = true;
    }
    // With updateTextureNow false the new stroke is only stored and appears at the next render,
    // whatever triggers it.
    if (valueChanged && updateTextureNow) {
        updateTexture();
    }
}

void CCLabelTTF::disableStroke(bool updateTextureNow)
{
    if (m_strokeEnabled) {
        m_strokeEnabled = false;
        if (updateTextureNow) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setFontFillColor(const ccColor3B& tintColor, bool updateTextureNow)
{
    if (m_textFillColor.r != tintColor.r || m_textFillColor.g != tintColor.g || m_textFillColor.b != tintColor.b) {
        // This colour is drawn into the texture, so a change stays invisible until updateTexture
        // runs.
        m_textFillColor = tintColor;
        if (updateTextureNow) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setTextDefinition(_ccFontDefinition* theDefinition)
{
    if (theDefinition) {
        _updateWithTextDefinition(*theDefinition, true);
    }
}

_ccFontDefinition* CCLabelTTF::getTextDefinition()
{
    // Allocated with new and handed over: the caller must delete it. Its values are unscaled, so
    // they can go back into setTextDefinition; scaled ones would grow on each round trip, a size
    // of 20 returning as 40 at a factor of 2.
    _ccFontDefinition* tempDefinition = new _ccFontDefinition;
    *tempDefinition = _prepareTextDefinition(false);
    return tempDefinition;
}

void CCLabelTTF::_updateWithTextDefinition(_ccFontDefinition& textDefinition, bool mustUpdateTexture)
{
    m_tDimensions = CCSize(textDefinition.m_dimensions.width, textDefinition.m_dimensions.height);
    m_hAlignment = textDefinition.m_alignment;
    m_vAlignment = textDefinition.m_vertAlignment;
    CC_SAFE_DELETE(m_pFontName);
    m_pFontName = new std::string(textDefinition.m_fontName);
    m_fFontSize = static_cast<float>(textDefinition.m_fontSize);

    if (textDefinition.m_shadow.m_shadowEnabled) {
        // The false here and in the calls below keeps each step from rendering, so the whole
        // definition costs at most one render at the end.
        enableShadow(textDefinition.m_shadow.m_shadowOffset, textDefinition.m_shadow.m_shadowOpacity,
                     textDefinition.m_shadow.m_shadowBlur, false);
    }
    if (textDefinition.m_stroke.m_strokeEnabled) {
        enableStroke(textDefinition.m_stroke.m_strokeColor, textDefinition.m_stroke.m_strokeSize, false);
    }
    setFontFillColor(textDefinition.m_fontFillColor, false);

    if (mustUpdateTexture) {
        updateTexture();
    }
}

_ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool adjustForResolution)
{
    _ccFontDefinition texDef;
    // At a factor of 2, a font size of 12 becomes 24, a 100 x 50 box becomes 200 x 100 and a
    // stroke of 1.5 becomes 3. With adjustForResolution false the stored values pass through at a
    // factor of 1.
    float f = adjustForResolution ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    texDef.m_fontSize = saturateToInt32(m_fFontSize * f);
    texDef.m_fontName = m_pFontName ? *m_pFontName : std::string();
    texDef.m_alignment = m_hAlignment;
    texDef.m_vertAlignment = m_vAlignment;
    texDef.m_dimensions = CCSize(m_tDimensions.width * f, m_tDimensions.height * f);

    if (m_strokeEnabled) {
        texDef.m_stroke.m_strokeEnabled = true;
        texDef.m_stroke.m_strokeColor = m_strokeColor;
        texDef.m_stroke.m_strokeSize = m_strokeSize * f;
    } else {
        // Colour and size are not filled in here, so a reader must test the flag before using
        // them.
        texDef.m_stroke.m_strokeEnabled = false;
    }
    if (m_shadowEnabled) {
        texDef.m_shadow.m_shadowEnabled = true;
        // Blur and opacity are passed on as stored; of the shadow's values only the offset is
        // multiplied by the factor.
        texDef.m_shadow.m_shadowBlur = m_shadowBlur;
        texDef.m_shadow.m_shadowOpacity = m_shadowOpacity;
        texDef.m_shadow.m_shadowOffset = CCSize(m_shadowOffset.width * f, m_shadowOffset.height * f);
    } else {
        texDef.m_shadow.m_shadowEnabled = false;
    }
    texDef.m_fontFillColor = m_textFillColor;
    return texDef;
}

NS_CC_END
