/*
 * Declares the texture class together with the pixel formats, text alignments, font description
 * and sampling parameters its methods take. A texture is constructed empty, with name 0, and gets
 * its contents from one of the init methods. The draw and parameter methods then act on that name.
 * Pixel size and content size are kept apart, because an image may cover just part of its texture.
 */
#ifndef TALVO2D_TEXTURES_CCTEXTURE2D_H
#define TALVO2D_TEXTURES_CCTEXTURE2D_H

#include "ccTypes.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "platform/CCImage.h"

#include <GLES2/gl2.h>
#include <string>

NS_CC_BEGIN

class CCGLProgram;

// The order matters: setDefaultAlphaPixelFormat accepts the numbers from the first format to the
// last, and scripts pass these values as plain integers.
typedef enum {
    kCCTexture2DPixelFormat_RGBA8888,
    kCCTexture2DPixelFormat_RGB888,
    kCCTexture2DPixelFormat_RGB565,
    kCCTexture2DPixelFormat_A8,
    kCCTexture2DPixelFormat_I8,
    kCCTexture2DPixelFormat_AI88,
    kCCTexture2DPixelFormat_RGBA4444,
    kCCTexture2DPixelFormat_RGB5A1,
    kCCTexture2DPixelFormat_PVRTC4,
    kCCTexture2DPixelFormat_PVRTC2,
    // An alias for RGBA8888 and not a format of its own, so a switch cannot list both.
    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
} CCTexture2DPixelFormat;

typedef enum {
    kCCTextAlignmentLeft,
    kCCTextAlignmentCenter,
    kCCTextAlignmentRight,
} CCTextAlignment;

typedef enum {
    kCCVerticalTextAlignmentTop,
    kCCVerticalTextAlignmentCenter,
    kCCVerticalTextAlignmentBottom,
} CCVerticalTextAlignment;

// The offset, blur and opacity count just when m_shadowEnabled is set; otherwise initWithString
// passes zeros.
struct _ccFontShadow {
    _ccFontShadow() : m_shadowEnabled(false), m_shadowOffset(CCSizeMake(0, 0)), m_shadowBlur(0), m_shadowOpacity(0) {}
    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowBlur;
    float m_shadowOpacity;
};

// Ignored unless m_strokeEnabled is set. The colour is held in bytes and becomes fractions from 0
// to 1 when text is rendered.
struct _ccFontStroke {
    _ccFontStroke() : m_strokeEnabled(false), m_strokeColor(ccBLACK), m_strokeSize(0) {}
    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;
};

// What a system-font label hands to text rendering.
struct _ccFontDefinition {
    _ccFontDefinition()
        : m_fontSize(0), m_alignment(kCCTextAlignmentCenter), m_vertAlignment(kCCVerticalTextAlignmentTop),
          m_dimensions(CCSizeMake(0, 0)), m_fontFillColor(ccWHITE) {}
    std::string m_fontName;
    // Whole numbers: the float size taken by the initWithString overload is truncated into it.
    int m_fontSize;
    CCTextAlignment m_alignment;
    CCVerticalTextAlignment m_vertAlignment;
    // The box for the text; its fractions are cut off when the text is rendered.
    CCSize m_dimensions;
    ccColor3B m_fontFillColor;
    _ccFontShadow m_shadow;
    _ccFontStroke m_stroke;
};
typedef _ccFontDefinition ccFontDefinition;

// Holds GL constants such as GL_LINEAR and GL_CLAMP_TO_EDGE. There are no default values, so fill
// in all four fields before calling setTexParameters.
struct ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

// One GL texture on GL_TEXTURE_2D: its name, pixel size and format, the
// share of it the image covers, and whether its colour is premultiplied.
// Main thread only.
class CC_DLL CCTexture2D : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTexture2D();
    ~CCTexture2D() override;

    virtual CCTexture2DPixelFormat getPixelFormat();
    virtual unsigned int getPixelsWide();
    virtual unsigned int getPixelsHigh();
    virtual GLuint getName();
    virtual GLfloat getMaxS();
    virtual void setMaxS(GLfloat maxS);
    virtual GLfloat getMaxT();
    virtual void setMaxT(GLfloat maxT);
    virtual CCSize getContentSize();
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* program);

    const char* description();
    void releaseData(void* data);
    void* keepData(void* data, unsigned int length);

    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);
    bool initWithImage(CCImage* uiImage);
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const char* text, ccFontDefinition* textDefinition);
    bool initWithPVRFile(const char* file);
    bool initWithETCFile(const char* file);

    void drawAtPoint(const CCPoint& point);
    void drawInRect(const CCRect& rect);

    void setTexParameters(ccTexParams* texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap();

    const char* stringForFormat();
    unsigned int bitsPerPixelForFormat();
    unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);

    // Applies to images with alpha loaded afterwards, for the whole program; a value outside the
    // enum is refused and the old default stays.
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool pvrImagesHavePremultipliedAlpha();

    const CCSize& getContentSizeInPixels();
    bool hasPremultipliedAlpha();
    bool hasMipmaps();
    void resizeForBg(int width, int height);
    void clearGLTexture();

    // The repacked texels initWithImage uploads for an image of this
    // size (exposed so the repacking can be checked without GL).
    static unsigned char* repack(const unsigned char* source, bool hasAlpha, unsigned int width,
                                 unsigned int height, CCTexture2DPixelFormat format, bool* allocated);

private:
    // Called by initWithImage after its checks, so the image is not null, has pixels and fits the
    // device's limit.
    bool initPremultipliedATextureWithImage(CCImage* image, unsigned int pixelsWide, unsigned int pixelsHigh);

protected:
    CCTexture2DPixelFormat m_ePixelFormat;
    // The size of the whole texture in pixels, including any part the content does not cover.
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    // Zero means there is no GL texture. The object owns the name and deletes it in
    // clearGLTexture.
    GLuint m_uName;
    // The texture coordinate where the content ends, normally between 0 and 1: content width
    // divided by pixel width. m_fMaxT is the same for the height.
    GLfloat m_fMaxS;
    GLfloat m_fMaxT;
    // In pixels; getContentSize divides it by the content scale factor.
    CCSize m_tContentSize;
    // Tells whoever blends the texture that its colours are already multiplied by alpha; the draw
    // methods here do not read it.
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    // Retained by setShaderProgram and released in the destructor. It may be null before loading,
    // and then nothing is drawn.
    CCGLProgram* m_pShaderProgram;
};

NS_CC_END

#endif
