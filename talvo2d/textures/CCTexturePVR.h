#ifndef TALVO2D_TEXTURES_CCTEXTUREPVR_H
#define TALVO2D_TEXTURES_CCTEXTUREPVR_H

#include "cocoa/CCObject.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

#define CC_PVRMIPMAP_MAX 16

struct ccPVRMipmap {
    unsigned char* address;
    unsigned int len;
};

struct ccPVRTexturePixelFormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};

// Loads PowerVR texture files (legacy version 2 and version 3 headers),
// plain or inside a CCZ or gzip wrapper, with their mipmap chains, and
// uploads them. Every header field is checked against the bytes present.
class CC_DLL CCTexturePVR : public CCObject {
public:
    CCTexturePVR();
    ~CCTexturePVR() override;

    bool initWithContentsOfFile(const char* path);
    static CCTexturePVR* create(const char* path);

    unsigned int getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool isForcePremultipliedAlpha() const { return m_bForcePremultipliedAlpha; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    bool isRetainName() const { return m_bRetainName; }
    void setRetainName(bool retainName) { m_bRetainName = retainName; }
    // The level table the unpacker built (valid until the upload ends).
    const ccPVRMipmap* getMipmaps() const { return m_asMipmaps; }

    bool unpackPVRv2Data(unsigned char* data, unsigned int len);
    bool unpackPVRv3Data(unsigned char* dataPointer, unsigned int dataLength);
    bool createGLTexture();

protected:
    ccPVRMipmap m_asMipmaps[CC_PVRMIPMAP_MAX];
    unsigned int m_uNumberOfMipmaps;
    unsigned int m_uWidth, m_uHeight;
    GLuint m_uName;
    bool m_bHasAlpha;
    bool m_bHasPremultipliedAlpha;
    bool m_bForcePremultipliedAlpha;
    bool m_bRetainName;
    CCTexture2DPixelFormat m_eFormat;
    const ccPVRTexturePixelFormatInfo* m_pPixelFormatInfo;
};

// ETC files: this platform has no ETC upload, so every load fails.
class CC_DLL CCTextureETC : public CCObject {
public:
    CCTextureETC();
    ~CCTextureETC() override;
    bool initWithFile(const char* file);
    unsigned int getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }

private:
    bool loadTexture(const char* file);
    GLuint m_uName;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
};

NS_CC_END

#endif
