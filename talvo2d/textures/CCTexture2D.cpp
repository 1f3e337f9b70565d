/*
 * Turns pixel buffers, decoded images, rendered text and PVR or ETC files into a GL texture and
 * draws it as a quad. Text becomes an image, an image is repacked to the chosen pixel format, and
 * initWithData uploads the result; the two file loaders instead take over a GL name made by a
 * helper object. The draw methods work from the name, pixel size and coordinate limits that
 * loading left behind. The default format for images with alpha and the premultiplied flag for PVR
 * files are shared between textures and read at load time. A current GL context is needed for
 * loading, drawing and deleting.
 */
#include "textures/CCTexture2D.h"

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "ccMacros.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"
#include "support/ccUtils.h"
#include "textures/CCTexturePVR.h"
#include "support/DrawingQueued.h"

#include <GLES2/gl2ext.h>
#include <cstdlib>
#include <cstring>
#include <new>

NS_CC_BEGIN

namespace {
// Read when an image with alpha is loaded, so a change affects later loads and leaves existing
// textures as they are.
CCTexture2DPixelFormat g_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
bool PVRHaveAlphaPremultiplied_ = false;

// True when rounding up to the next power of two changes nothing: 128 stays 128 and passes, while
// 100 would become 128 and fails.
bool isPOT(unsigned int x) { return ccNextPOT(x) == x; }
}  // namespace

CCTexture2D::CCTexture2D()
    : m_ePixelFormat(kCCTexture2DPixelFormat_Default), m_uPixelsWide(0), m_uPixelsHigh(0), m_uName(0), m_fMaxS(0),
      m_fMaxT(0), m_tContentSize(CCSizeMake(0, 0)), m_bHasPremultipliedAlpha(false), m_bHasMipmaps(false),
      m_pShaderProgram(nullptr) {}

// The program's reference, the GL name and the memory charge each have to be given back here. The
// charge is released under the same CCObject pointer that initWithData charged it to, so both
// casts must stay alike.
CCTexture2D::~CCTexture2D() {
    CC_SAFE_RELEASE(m_pShaderProgram);
    clearGLTexture();
    PackageMemory::releaseOutsideHeap(static_cast<CCObject*>(this));
}

CCTexture2DPixelFormat CCTexture2D::getPixelFormat() { return m_ePixelFormat; }
unsigned int CCTexture2D::getPixelsWide() { return m_uPixelsWide; }
unsigned int CCTexture2D::getPixelsHigh() { return m_uPixelsHigh; }
GLuint CCTexture2D::getName() { return m_uName; }
GLfloat CCTexture2D::getMaxS() { return m_fMaxS; }
// Overrides the limit that loading computed. The draw methods read it for their texture
// coordinates, and drawAtPoint also scales the quad's width by it, so a smaller value shows less
// of the texture in a narrower quad.
void CCTexture2D::setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
GLfloat CCTexture2D::getMaxT() { return m_fMaxT; }
void CCTexture2D::setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
CCGLProgram* CCTexture2D::getShaderProgram() { return m_pShaderProgram; }
const CCSize& CCTexture2D::getContentSizeInPixels() { return m_tContentSize; }
bool CCTexture2D::hasPremultipliedAlpha() { return m_bHasPremultipliedAlpha; }
bool CCTexture2D::hasMipmaps() { return m_bHasMipmaps; }

// Converts the stored pixel size to points: a content size of 200 x 100 pixels at a scale factor
// of 2 gives 100 x 50. Use getContentSizeInPixels for the undivided size.
CCSize CCTexture2D::getContentSize() {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    return CCSizeMake(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

// Retains the new program before releasing the old one: when both are the same object, the other
// order could destroy it before it is stored again. Null is accepted and makes the draw methods
// return without drawing.
void CCTexture2D::setShaderProgram(CCGLProgram* program) {
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

// The block must come from malloc or its relatives, since it is given to free; memory made with
// new[] does not belong here.
void CCTexture2D::releaseData(void* data) { std::free(data); }

// Hands the same pointer back without copying, so ownership of the block does not change.
void* CCTexture2D::keepData(void* data, unsigned int) { return data; }

// Zeroing the name makes a second call do nothing, which lets the loaders and the destructor call
// it freely. The sizes, format and coordinate limits keep their old values until a load replaces
// them.
void CCTexture2D::clearGLTexture() {
    if (m_uName) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
}

// The characters belong to a temporary CCString and not to the texture, so copy them if they must
// be kept.
const char* CCTexture2D::description() {
    return CCString::createWithFormat("<CCTexture2D | Name = %u | Dimensions = %u x %u | Coordinates = (%.2f, %.2f)>",
                                      m_uName, m_uPixelsWide, m_uPixelsHigh, m_fMaxS, m_fMaxT)
        ->getCString();
}

// Uploads tightly packed texels as a new GL texture. The format check and the budget check both
// come before the old texture is deleted, so a refused call leaves this object as it was. The
// content size may be smaller than the pixel size when the image fills just part of the texture.
bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize) {
    GLenum format, type;
    // Maps each uncompressed format to the GL layout and component type. The packed 16-bit types
    // must agree with the bit positions repack writes. The PVRTC formats and unknown values end in
    // the default branch, because glTexImage2D takes no compressed data.
    switch (pixelFormat) {
    case kCCTexture2DPixelFormat_RGBA8888: format = GL_RGBA; type = GL_UNSIGNED_BYTE; break;
    case kCCTexture2DPixelFormat_RGB888: format = GL_RGB; type = GL_UNSIGNED_BYTE; break;
    case kCCTexture2DPixelFormat_RGB565: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
    case kCCTexture2DPixelFormat_A8: format = GL_ALPHA; type = GL_UNSIGNED_BYTE; break;
    case kCCTexture2DPixelFormat_I8: format = GL_LUMINANCE; type = GL_UNSIGNED_BYTE; break;
    case kCCTexture2DPixelFormat_AI88: format = GL_LUMINANCE_ALPHA; type = GL_UNSIGNED_BYTE; break;
    case kCCTexture2DPixelFormat_RGBA4444: format = GL_RGBA; type = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case kCCTexture2DPixelFormat_RGB5A1: format = GL_RGBA; type = GL_UNSIGNED_SHORT_5_5_5_1; break;
    default:
        CCLog("talvo2d: CCTexture2D: NSInternalInconsistencyException: pixel format %d cannot be uploaded", int(pixelFormat));
        return false;
    }
    // The upload is the driver's work over every texel, counted before it
    // is queued; once the budget is spent no texture is made.
    if (!texelsMayQueue(double(pixelsWide) * pixelsHigh)) return false;
    clearGLTexture();
    // RGB888 texels arrive as three bytes each, but bitsPerPixelForFormat reports 32 for that
    // format, so 24 is used here. A row of 5 pixels is then 15 bytes and not 20.
    const unsigned int bitsPerPixel =
        pixelFormat == kCCTexture2DPixelFormat_RGB888 ? 24 : bitsPerPixelForFormat(pixelFormat);
    const unsigned int bytesPerRow = pixelsWide * bitsPerPixel / 8;
    // GL assumes each source row starts at a multiple of the unpack alignment, while these rows
    // have no padding. The largest alignment that divides the row is chosen: 10 pixels of RGB565
    // make 20 bytes and use 4, and 5 pixels of RGB888 make 15 bytes and use 1. A larger value
    // would make GL skip bytes between rows and skew the picture.
    if (bytesPerRow % 8 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    else if (bytesPerRow % 4 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    else if (bytesPerRow % 2 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    else glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    glGenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);
    // GL's default minifying filter expects mipmaps and its default wrap is repeat. In GLES2 a
    // texture without levels, or one whose sides are not powers of two, would be incomplete under
    // those defaults and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GLES2 requires the internal format to equal the source format, hence format twice. Null data
    // is allowed by GL: it reserves the storage and leaves its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, format, type, data);  // driver: counted by texelsMayQueue above
    // The driver's copy of the pixels (outside the heap on a device's
    // graphics memory) counts against the package whose script made the
    // texture, once however often it is filled again.
    PackageMemory::chargeOutsideHeap(static_cast<CCObject*>(this), size_t(bytesPerRow) * pixelsHigh);

    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The share of the texture that the content covers: 100 content pixels in a texture 128 wide
    // give 0.78125. The test keeps a zero side from dividing by zero.
    m_fMaxS = pixelsWide ? contentSize.width / float(pixelsWide) : 0;
    m_fMaxT = pixelsHigh ? contentSize.height / float(pixelsHigh) : 0;
    // Both flags describe the previous texels, so they are cleared. A caller that knows the new
    // colours are premultiplied must set its flag after this method returns, as
    // initPremultipliedATextureWithImage does.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    // Replaces whatever program was set before, so a custom one has to be set again after each
    // upload.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

// Rejects a missing image, one with a side above the device's limit, and one without pixels or
// with a zero side, before anything is converted. The current GL texture is untouched in these
// cases.
bool CCTexture2D::initWithImage(CCImage* uiImage) {
    if (uiImage == nullptr) {
        CCLog("talvo2d: CCTexture2D. Can't create Texture. UIImage is nil");
        return false;
    }
    const unsigned int imageWidth = uiImage->getWidth();
    const unsigned int imageHeight = uiImage->getHeight();
    const unsigned int maxTextureSize =
        static_cast<unsigned int>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    if (imageWidth > maxTextureSize || imageHeight > maxTextureSize) {
        CCLog("talvo2d: WARNING: Image (%u x %u) is bigger than the supported %u x %u", imageWidth, imageHeight,
              maxTextureSize, maxTextureSize);
        return false;
    }
    if (uiImage->getData() == nullptr || imageWidth == 0 || imageHeight == 0) return false;
    return initPremultipliedATextureWithImage(uiImage, imageWidth, imageHeight);
}

// Converts 8-bit RGB or RGBA pixels to the layout of the wanted format. When no conversion is
// needed the source pointer itself comes back and *allocated is false; such a result must be
// neither freed nor written to. A new block sets *allocated to true and belongs to the caller.
// Null with *allocated false means memory ran out.
unsigned char* CCTexture2D::repack(const unsigned char* source, bool hasAlpha, unsigned int width,
                                   unsigned int height, CCTexture2DPixelFormat format, bool* allocated) {
    // Widened before multiplying, so that where size_t has 64 bits a large picture's pixel count
    // does not wrap at 32 bits.
    const size_t count = size_t(width) * height;
    *allocated = false;
    unsigned char* out = nullptr;
    // Hides the two source layouts from the conversions below. Pixel 2 starts at byte 8 with alpha
    // and at byte 6 without; an image without alpha reads as fully opaque.
    auto rgbaAt = [&](size_t i, unsigned& r, unsigned& g, unsigned& b, unsigned& a) {
        if (hasAlpha) {
            r = source[4 * i]; g = source[4 * i + 1]; b = source[4 * i + 2]; a = source[4 * i + 3];
        } else {
            r = source[3 * i]; g = source[3 * i + 1]; b = source[3 * i + 2]; a = 255;
        }
    };
    unsigned r, g, b, a;
    switch (format) {
    case kCCTexture2DPixelFormat_RGB565: {
        unsigned short* p = new (std::nothrow) unsigned short[count];
        if (!p) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            rgbaAt(i, r, g, b, a);
            // Keeps the top 5, 6 and 5 bits, with red highest. For (255, 128, 0) the parts are 31,
            // 32 and 0, which pack to 0xFC00.
            p[i] = static_cast<unsigned short>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
        out = reinterpret_cast<unsigned char*>(p);
        break;
    }
    case kCCTexture2DPixelFormat_RGBA4444: {
        unsigned short* p = new (std::nothrow) unsigned short[count];
        if (!p) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            rgbaAt(i, r, g, b, a);
            // Four bits for each component, alpha lowest: (255, 128, 0, 255) becomes 0xF80F.
            p[i] = static_cast<unsigned short>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
        }
        out = reinterpret_cast<unsigned char*>(p);
        break;
    }
    case kCCTexture2DPixelFormat_RGB5A1: {
        unsigned short* p = new (std::nothrow) unsigned short[count];
        if (!p) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            rgbaAt(i, r, g, b, a);
            // Five bits for each colour and one for alpha, so alpha is cut to on or off: 127 gives
            // 0 and 128 gives 1. The colour (255, 128, 0, 255) packs to 0xFC01.
            p[i] = static_cast<unsigned short>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
        }
        out = reinterpret_cast<unsigned char*>(p);
        break;
    }
    case kCCTexture2DPixelFormat_A8: {
        // Keeps the alpha and drops the colour, so an image without alpha becomes a block of 255s.
        out = new (std::nothrow) unsigned char[count];
        if (!out) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            rgbaAt(i, r, g, b, a);
            out[i] = static_cast<unsigned char>(a);
        }
        break;
    }
    case kCCTexture2DPixelFormat_I8:
    case kCCTexture2DPixelFormat_AI88: {
        // Converted rather than uploaded as they stand: 32-bit pixels read
        // as 8- or 16-bit texels would be garbage.
        const bool withAlpha = format == kCCTexture2DPixelFormat_AI88;
        out = new (std::nothrow) unsigned char[count * (withAlpha ? 2 : 1)];
        if (!out) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            rgbaAt(i, r, g, b, a);
            // Weighted brightness in whole numbers. The weights add up to 1000, so white stays 255
            // and the result cannot overflow a byte; pure red gives 76245 / 1000, which is 76.
            unsigned char l = static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000);
            if (withAlpha) {
                // Luminance comes first and alpha second, the byte order GL_LUMINANCE_ALPHA reads.
                out[2 * i] = l;
                out[2 * i + 1] = static_cast<unsigned char>(a);
            } else {
                out[i] = l;
            }
        }
        break;
    }
    case kCCTexture2DPixelFormat_RGB888:
        // Pixels without alpha are already three bytes each, so they are passed through uncopied.
        if (!hasAlpha) return const_cast<unsigned char*>(source);
        out = new (std::nothrow) unsigned char[count * 3];
        if (!out) return nullptr;
        // Drops each fourth byte. The colours are not changed, so any premultiplication by the
        // lost alpha stays in them.
        for (size_t i = 0; i < count; ++i) {
            out[3 * i] = source[4 * i];
            out[3 * i + 1] = source[4 * i + 1];
            out[3 * i + 2] = source[4 * i + 2];
        }
        break;
    // From initPremultipliedATextureWithImage this branch is reached with RGBA8888 for images that
    // have alpha, whose pixels are already in that layout.
    default:
        return const_cast<unsigned char*>(source);
    }
    *allocated = true;
    return out;
}

// Picks a format, repacks the pixels to it and passes them to initWithData. The default alpha
// format applies just to images with alpha. Opaque ones get RGB888 from 8 bits per component up
// and RGB565 below that, whatever the default is.
bool CCTexture2D::initPremultipliedATextureWithImage(CCImage* image, unsigned int width, unsigned int height) {
    const bool hasAlpha = image->hasAlpha();
    CCTexture2DPixelFormat pixelFormat;
    if (hasAlpha) {
        pixelFormat = g_defaultAlphaPixelFormat;
    } else {
        pixelFormat = image->getBitsPerComponent() >= 8 ? kCCTexture2DPixelFormat_RGB888 : kCCTexture2DPixelFormat_RGB565;
    }
    // Compressed formats cannot take image pixels.
    if (pixelFormat == kCCTexture2DPixelFormat_PVRTC2 || pixelFormat == kCCTexture2DPixelFormat_PVRTC4) {
        pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    }
    // Stays false when repack returns the image's own buffer, which this method must not free.
    bool allocated = false;
    unsigned char* data = repack(image->getData(), hasAlpha, width, height, pixelFormat, &allocated);
    if (data == nullptr) return false;
    initWithData(data, pixelFormat, width, height, CCSizeMake(float(width), float(height)));
    if (allocated) delete[] data;
    // Has to follow initWithData, which clears the flag. Set earlier, it would be lost.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

// Zero dimensions stand for no box given by the caller; the text is centred and aligned to the
// top.
bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, CCSizeMake(0, 0), kCCTextAlignmentCenter,
                          kCCVerticalTextAlignmentTop);
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                 CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    ccFontDefinition def;
    def.m_fontName = fontName ? fontName : "";
    // The fraction is cut off, not rounded: a size of 12.9 is drawn as 12.
    def.m_fontSize = static_cast<int>(fontSize);
    def.m_alignment = hAlignment;
    def.m_vertAlignment = vAlignment;
    def.m_dimensions = dimensions;
    def.m_fontFillColor = ccWHITE;
    return initWithString(text, &def);
}

// Draws the text into a temporary CCImage with the definition's font, colours and effects, then
// loads that image like any other. The other two overloads end up here. A null definition, an
// unknown vertical alignment, a failed rendering or too large a picture gives false before
// initWithImage is called.
bool CCTexture2D::initWithString(const char* text, ccFontDefinition* def) {
    if (def == nullptr) return false;
    // Rows are top, centre and bottom; columns are left, centre and right. Centre vertically with
    // left horizontally is row 1, column 0, which is kAlignLeft.
    static const CCImage::ETextAlign table[3][3] = {
        {CCImage::kAlignTopLeft, CCImage::kAlignTop, CCImage::kAlignTopRight},
        {CCImage::kAlignLeft, CCImage::kAlignCenter, CCImage::kAlignRight},
        {CCImage::kAlignBottomLeft, CCImage::kAlignBottom, CCImage::kAlignBottomRight},
    };
    int row;
    switch (def->m_vertAlignment) {
    case kCCVerticalTextAlignmentTop: row = 0; break;
    case kCCVerticalTextAlignmentCenter: row = 1; break;
    case kCCVerticalTextAlignmentBottom: row = 2; break;
    default:
        CCLog("talvo2d: CCTexture2D: Not supported alignment format!");
        return false;
    }
    // A value that is neither left nor centre counts as right, so the column stays within the
    // table, whereas an unknown vertical value is refused above.
    const int column = def->m_alignment == kCCTextAlignmentLeft ? 0 : def->m_alignment == kCCTextAlignmentCenter ? 1 : 2;
    const CCImage::ETextAlign align = table[row][column];

    // A disabled shadow or stroke is passed on as zeros, so leftover settings in the definition
    // have no effect.
    const bool shadow = def->m_shadow.m_shadowEnabled;
    const float shadowDX = shadow ? def->m_shadow.m_shadowOffset.width : 0;
    const float shadowDY = shadow ? def->m_shadow.m_shadowOffset.height : 0;
    const float shadowOpacity = shadow ? def->m_shadow.m_shadowOpacity : 0;
    const float shadowBlur = shadow ? def->m_shadow.m_shadowBlur : 0;
    const bool stroke = def->m_stroke.m_strokeEnabled;
    // Colour bytes become fractions from 0 to 1, the range the image renderer is given: 51 becomes
    // 0.2.
    const float strokeR = stroke ? def->m_stroke.m_strokeColor.r / 255.0f : 0;
    const float strokeG = stroke ? def->m_stroke.m_strokeColor.g / 255.0f : 0;
    const float strokeB = stroke ? def->m_stroke.m_strokeColor.b / 255.0f : 0;
    const float strokeSize = stroke ? def->m_stroke.m_strokeSize : 0;

    CCImage* image = new CCImage();
    bool ok = image->initWithStringShadowStroke(
        text, int(def->m_dimensions.width), int(def->m_dimensions.height), align, def->m_fontName.c_str(),
        def->m_fontSize, def->m_fontFillColor.r / 255.0f, def->m_fontFillColor.g / 255.0f,
        def->m_fontFillColor.b / 255.0f, shadow, shadowDX, shadowDY, shadowOpacity, shadowBlur, stroke, strokeR,
        strokeG, strokeB, strokeSize);
    // Said here, where the text is known, rather than as any picture's.
    const unsigned int maxSide = static_cast<unsigned int>(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    if (ok && (image->getWidth() > maxSide || image->getHeight() > maxSide)) {
        warnAuthorFormat("the text \"%s\" (%zu bytes) at %d pt is too large to draw: its picture of %u x %u pixels is "
                         "larger than the %u x %u the GL draws; it is not drawn",
                         textExcerpt(text).c_str(), std::strlen(text ? text : ""), def->m_fontSize,
                         unsigned(image->getWidth()), unsigned(image->getHeight()), maxSide, maxSide);
        ok = false;
    }
    if (ok) ok = initWithImage(image);
    // Drops the reference made by new on success and failure alike. The texture no longer needs
    // the image's pixels once the upload call has copied them.
    image->release();
    return ok;
}

bool CCTexture2D::initWithPVRFile(const char* file) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (!pvr->initWithContentsOfFile(file)) {
        CCLog("talvo2d: Couldn't load PVR image %s", file ? file : "");
        return false;
    }
    // Tells the loader to leave the GL name alive when it is released below, since this texture
    // takes the name over. Without it the name stored here could refer to a deleted texture.
    pvr->setRetainName(true);
    // The old texture is deleted after the new file has loaded, so a file that fails to load
    // leaves the current one in place.
    clearGLTexture();
    m_uName = pvr->getName();
    // The picture fills the whole texture, so both limits are 1 and the content size equals the
    // pixel size.
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = CCSizeMake(float(m_uPixelsWide), float(m_uPixelsHigh));
    // The flag is not read from the file but taken from the shared setting, so
    // PVRImagesHavePremultipliedAlpha must be called before the file is loaded.
    m_bHasPremultipliedAlpha = PVRHaveAlphaPremultiplied_;
    m_ePixelFormat = pvr->getFormat();
    // The count includes the base level, so a file with one level has no mipmaps. The flag decides
    // which minifying filters the alias methods choose.
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    pvr->release();
    // Textures from files get the plain textured program too, so that
    // their own draw operations work.
    if (m_pShaderProgram == nullptr) {
        setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    }
    return true;
}

bool CCTexture2D::initWithETCFile(const char* file) {
    // Unlike the PVR loader, this clears first: after a failed load the name is 0 and the previous
    // texture is gone.
    clearGLTexture();
    CCTextureETC* etc = new CCTextureETC();
    if (!etc->initWithFile(file)) {
        CCLog("talvo2d: Couldn't load ETC image %s", file ? file : "");
        etc->release();
        return false;
    }
    m_uName = etc->getName();
    m_fMaxS = m_fMaxT = 1.0f;
    m_uPixelsWide = etc->getWidth();
    m_uPixelsHigh = etc->getHeight();
    m_tContentSize = CCSizeMake(float(m_uPixelsWide), float(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = true;
    etc->release();
    return true;
}

// Draws the content at its pixel size with the point as the corner of lowest x and y. Without a
// shader program it does nothing.
void CCTexture2D::drawAtPoint(const CCPoint& point) {
    if (m_pShaderProgram == nullptr) return;
    // Two values for each corner, in the order of the vertices below. The first row of pixels lies
    // at t = 0, so the corners with the lower y take m_fMaxT and the picture stands upright when y
    // grows upwards.
    const GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    // Pixel size times covered share gives the content's width: 128 x 0.78125 is 100.
    const GLfloat width = GLfloat(m_uPixelsWide) * m_fMaxS;
    const GLfloat height = GLfloat(m_uPixelsHigh) * m_fMaxT;
    // Strip order: the two lower corners, then the two upper ones. A 100 x 50 picture at (10, 20)
    // gives (10, 20), (110, 20), (10, 70) and (110, 70).
    const GLfloat vertices[] = {point.x, point.y, width + point.x, point.y,
                                point.x, height + point.y, width + point.x, height + point.y};
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBindTexture2D(m_uName);
    // The pointers refer to local arrays, which GL reads during glDrawArrays, so the draw must
    // happen before this method returns. GL takes them as memory addresses just while no buffer is
    // bound to GL_ARRAY_BUFFER.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    // Counted before it is queued; nothing once the budget is spent.
    if (!verticesMayQueue(vertices, 4, 2 * sizeof(GLfloat))) return;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue
}

// Stretches the covered part of the texture over the rectangle, whatever its proportions;
// drawAtPoint keeps the picture's own size.
void CCTexture2D::drawInRect(const CCRect& rect) {
    if (m_pShaderProgram == nullptr) return;
    const GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    // The corners must keep the same order as the coordinates above, or the picture would be
    // flipped or its triangles crossed.
    const GLfloat vertices[] = {rect.origin.x, rect.origin.y,
                                rect.origin.x + rect.size.width, rect.origin.y,
                                rect.origin.x, rect.origin.y + rect.size.height,
                                rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBindTexture2D(m_uName);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    // Counted before it is queued; nothing once the budget is spent.
    if (!verticesMayQueue(vertices, 4, 2 * sizeof(GLfloat))) return;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue
}

void CCTexture2D::setTexParameters(ccTexParams* texParams) {
    if (texParams == nullptr) return;
    // GLES2 cannot repeat a texture whose sides are not powers of two and would sample it as
    // black. A refused set of parameters changes nothing, the filters included.
    if ((!isPOT(m_uPixelsWide) && texParams->wrapS != GL_CLAMP_TO_EDGE) ||
        (!isPOT(m_uPixelsHigh) && texParams->wrapT != GL_CLAMP_TO_EDGE)) {
        CCLog("talvo2d: CCTexture2D: GL_CLAMP_TO_EDGE should be used in NPOT dimensions");
        return;
    }
    ccGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams->wrapT));
}

// Smooth scaling. The mipmap filter is chosen just when levels exist, because without them the
// texture would be incomplete and sample as black.
void CCTexture2D::setAntiAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Takes the nearest texel without blending, which keeps hard pixel edges; the levels are treated
// as in setAntiAliasTexParameters.
void CCTexture2D::setAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void CCTexture2D::generateMipmap() {
    // GLES2 refuses to build levels for other sizes, and the flag must not claim levels that do
    // not exist.
    if (!isPOT(m_uPixelsWide) || !isPOT(m_uPixelsHigh)) {
        CCLog("talvo2d: CCTexture2D: Mipmap texture only works in POT textures");
        return;
    }
    // The levels' generation reads and writes about 4/3 of the texels,
    // counted before it is queued (a script can ask it again and again of
    // a large texture); nothing once the budget is spent.
    if (!texelsMayQueue(double(m_uPixelsWide) * m_uPixelsHigh * 4 / 3)) return;
    ccGLBindTexture2D(m_uName);
    glGenerateMipmap(GL_TEXTURE_2D);  // driver: counted by texelsMayQueue
    // The minifying filter is not changed here. A texture from initWithData keeps GL_LINEAR and
    // ignores its new levels until one of the alias methods or setTexParameters selects a mipmap
    // filter.
    m_bHasMipmaps = true;
}

const char* CCTexture2D::stringForFormat() {
    switch (m_ePixelFormat) {
    case kCCTexture2DPixelFormat_RGBA8888: return "RGBA8888";
    case kCCTexture2DPixelFormat_RGB888: return "RGB888";
    case kCCTexture2DPixelFormat_RGB565: return "RGB565";
    case kCCTexture2DPixelFormat_RGBA4444: return "RGBA4444";
    case kCCTexture2DPixelFormat_RGB5A1: return "RGB5A1";
    case kCCTexture2DPixelFormat_AI88: return "AI88";
    case kCCTexture2DPixelFormat_A8: return "A8";
    case kCCTexture2DPixelFormat_I8: return "I8";
    case kCCTexture2DPixelFormat_PVRTC4: return "PVRTC4";
    case kCCTexture2DPixelFormat_PVRTC2: return "PVRTC2";
    // An unknown format gives an empty string, never null, so the result can be printed directly.
    default:
        CCLog("talvo2d: CCTexture2D: unrecognized pixel format %d", int(m_ePixelFormat));
        return "";
    }
}

// Answers for the format passed in, not for this texture's own. An unknown format gives 0, so
// check before dividing by the result.
unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888: return 32;
    case kCCTexture2DPixelFormat_RGB888: return 32;
    case kCCTexture2DPixelFormat_RGB565: return 16;
    case kCCTexture2DPixelFormat_RGBA4444: return 16;
    case kCCTexture2DPixelFormat_RGB5A1: return 16;
    case kCCTexture2DPixelFormat_AI88: return 16;
    case kCCTexture2DPixelFormat_A8: return 8;
    case kCCTexture2DPixelFormat_I8: return 8;
    case kCCTexture2DPixelFormat_PVRTC4: return 4;
    case kCCTexture2DPixelFormat_PVRTC2: return 2;
    default:
        CCLog("talvo2d: CCTexture2D: unrecognized pixel format %d", int(format));
        return 0;
    }
}

unsigned int CCTexture2D::bitsPerPixelForFormat() { return bitsPerPixelForFormat(m_ePixelFormat); }

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format)
{
    // Scripts pass any number: only a format the loader knows is kept.
    const int value = static_cast<int>(format);
    // The test relies on RGBA8888 being the first enumerator and PVRTC2 the last; a new format
    // must be placed between them. The PVRTC values are accepted, but image loading replaces them
    // with RGBA8888.
    if (value < kCCTexture2DPixelFormat_RGBA8888 || value > kCCTexture2DPixelFormat_PVRTC2) {
        refuseInputFormat("setDefaultAlphaPixelFormat: unknown pixel format %d; refused", value);
        return;
    }
    g_defaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    // Textures already loaded keep the flag they copied from here.
    PVRHaveAlphaPremultiplied_ = haveAlphaPremultiplied;
}

bool CCTexture2D::pvrImagesHavePremultipliedAlpha() { return PVRHaveAlphaPremultiplied_; }

// Changes the recorded sizes and leaves the GL storage and coordinate limits alone. After
// resizeForBg(200, 100) with limits of 1, drawAtPoint stretches the same texels over 200 x 100.
void CCTexture2D::resizeForBg(int width, int height) {
    m_uPixelsWide = static_cast<unsigned int>(width);
    m_uPixelsHigh = static_cast<unsigned int>(height);
    m_tContentSize = CCSizeMake(float(width), float(height));
}

void CCTexture2D::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    // The program is the object this class retains. A further retained member has to be reported
    // here as well.
    held.kept(m_pShaderProgram);
}

NS_CC_END
