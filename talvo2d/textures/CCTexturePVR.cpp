/*
 * Loads a PVR texture file into memory, works out its pixel format and mipmap levels, and uploads
 * them as one GL texture. CCTexturePVR::create drives the path: initWithContentsOfFile reads or
 * inflates the file, tries the version 2 unpacker and then the version 3 one, and passes the
 * result to createGLTexture. The unpackers copy no pixels; they fill m_asMipmaps with pointers
 * into the file buffer, so the upload has to run before that buffer is freed. Both pick a row of
 * one shared format table, and that row decides level sizes and GL enums. CCTextureETC is a loader
 * that reports failure for every file.
 */
#include "textures/CCTexturePVR.h"

#include "CCConfiguration.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "platform/CCFileUtils.h"
#include "shaders/ccGLStateCache.h"
#include "support/DrawingQueued.h"
#include "support/ccUtils.h"
#include "support/zip_support/ZipUtils.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef GL_BGRA
// Defined here for GLES headers that lack it; row 0 of the format table needs it as its upload
// format.
#define GL_BGRA 0x80E1
#endif

NS_CC_BEGIN

namespace {

// The two hash tables below refer to these rows by index, so inserting or reordering a row means
// renumbering them. Compressed rows hold 0xFFFFFFFF as format and type because
// glCompressedTexImage2D takes neither.
const ccPVRTexturePixelFormatInfo PVRTableFormats[] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};

struct V2Hash {
    uint32_t code;
    int row;
};
// The two entries that need PVRTC come last, so unpackPVRv2Data can hide them by searching 9
// entries instead of 11. A new uncompressed entry has to go before them, and both counts have to
// grow with it. Rows 9 and 11, the compressed formats without alpha, are not reachable from a
// version 2 file.
const V2Hash v2_pixel_formathash[] = {
    {0x1A, 0}, {0x12, 1}, {0x10, 2}, {0x11, 3}, {0x13, 4}, {0x15, 5},
    {0x1B, 6}, {0x16, 7}, {0x17, 8}, {0x18, 10}, {0x19, 12},
};

struct V3Hash {
    uint64_t format;
    int row;
};
// Same layout rule as the version 2 table: 9 uncompressed entries first, then the 4 PVRTC ones
// that are searched only when the device supports them.
const V3Hash v3_pixel_formathash[] = {
    {0x0808080861726762ULL, 0}, {0x0808080861626772ULL, 1}, {0x0404040461626772ULL, 2},
    {0x0105050561626772ULL, 3}, {0x0005060500626772ULL, 4}, {0x0008080800626772ULL, 5},
    {0x0000000800000061ULL, 6}, {0x000000080000006CULL, 7}, {0x000008080000616CULL, 8},
    {0, 9}, {1, 10}, {2, 11}, {3, 12},
};

const char gPVRTexIdentifier[5] = "PVR!";

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: 00 01 00 00 gives 256. Widening each byte before the shift keeps a top byte of 0x80 or
// more out of the sign bit of an int.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

bool supportsPVRTC() { return CCConfiguration::sharedConfiguration()->supportsPVRTC(); }

// Bytes of one level: blocks of blockSize texels, at least 2 x 2 blocks.
uint64_t levelSize(unsigned int width, unsigned int height, int kind, uint32_t bpp) {
    uint64_t blockSize = 1, widthBlocks = width, heightBlocks = height;
    if (kind == 4) {  // PVRTC 4 bpp: 4 x 4 texels
        blockSize = 4 * 4;
        widthBlocks = width / 4;
        heightBlocks = height / 4;
    } else if (kind == 2) {  // PVRTC 2 bpp: 8 x 4 texels
        blockSize = 8 * 4;
        widthBlocks = width / 8;
        heightBlocks = height / 4;
    }
    // PVRTC data is never smaller than 2 x 2 blocks. A 4 x 4 level at 4 bpp divides to 1 x 1
    // block, is raised to 2 x 2, and takes 4 * 8 = 32 bytes; a 256 x 256 level takes 64 * 64 * 8 =
    // 32768.
    widthBlocks = std::max<uint64_t>(widthBlocks, 2);
    heightBlocks = std::max<uint64_t>(heightBlocks, 2);
    return widthBlocks * heightBlocks * ((blockSize * bpp) / 8);
}

}  // namespace

CCTexturePVR::CCTexturePVR()
    : m_uNumberOfMipmaps(0), m_uWidth(0), m_uHeight(0), m_uName(0), m_bHasAlpha(false),
      m_bHasPremultipliedAlpha(false), m_bForcePremultipliedAlpha(false), m_bRetainName(false),
      m_eFormat(kCCTexture2DPixelFormat_Default), m_pPixelFormatInfo(nullptr) {
    std::memset(m_asMipmaps, 0, sizeof m_asMipmaps);
}

// Owns the GL texture unless setRetainName(true) was called, which leaves the name alive for
// whoever took it from getName.
CCTexturePVR::~CCTexturePVR() {
    if (m_uName != 0 && !m_bRetainName) ccGLDeleteTexture(m_uName);
}

bool CCTexturePVR::unpackPVRv2Data(unsigned char* data, unsigned int len) {
    // The length test comes first because the whole 52-byte header is read without further checks.
    // A file without the identifier leaves the members untouched, so the version 3 attempt that
    // follows starts from clean fields.
    if (len < 52 || std::memcmp(data + 44, gPVRTexIdentifier, 4) != 0) return false;
    // Height is stored before width, here and in the version 3 header.
    const uint32_t height = le32(data + 4);
    const uint32_t width = le32(data + 8);
    const uint32_t flags = le32(data + 16);
    uint32_t dataLength = le32(data + 20);
    const uint32_t alphaMask = le32(data + 40);
    const uint32_t formatFlags = flags & 0xFF;
    if (flags & 0x10000) CCLog("talvo2d: WARNING: Image is flipped. Regenerate it using PVRTexTool");
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    // A side is a power of two exactly when ccNextPOT returns it unchanged: 128 passes, while 100
    // becomes 128 and is refused on devices without NPOT support.
    if (!config->supportsNPOT() && (width != ccNextPOT(width) || height != ccNextPOT(height))) {
        CCLog("talvo2d: ERROR: Loading an NPOT texture (%dx%d) but is not supported on this device", width, height);
        return false;
    }
    const int rows = supportsPVRTC() ? 11 : 9;
    int row = -1;
    for (int i = 0; i < rows; ++i) {
        if (v2_pixel_formathash[i].code == formatFlags) {
            row = v2_pixel_formathash[i].row;
            break;
        }
    }
    if (row < 0) {
        CCLog("talvo2d: WARNING: Unsupported PVR Pixel Format: 0x%2x. Re-encode it with a OpenGL pixel format variant",
              formatFlags);
        return false;
    }
    // The texture the driver makes for the declared size is what costs
    // memory: the same pixel limit as decoded images.
    if (width == 0 || height == 0 || !CCImage::isSizeAllowed(width, height)) return false;
    m_pPixelFormatInfo = &PVRTableFormats[row];
    m_uNumberOfMipmaps = 0;
    m_uWidth = width;
    m_uHeight = height;
    // Alpha comes from the file's mask, not from the table row, so a PVRTC file with a zero mask
    // reports no alpha although its row is an RGBA format.
    m_bHasAlpha = alphaMask != 0;
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    const uint32_t bpp = m_pPixelFormatInfo->bpp;
    // The header's data length is held to the bytes the file has.
    dataLength = std::min<uint32_t>(dataLength, len - 52);

    uint32_t dataOffset = 0;
    unsigned int w = width, h = height;
    // The number of levels follows from the data length, not from a header count. An 8 x 8
    // RGBA8888 image with 300 bytes of data gives level 0 its 256 bytes and level 1 the remaining
    // 44 of its 64; createGLTexture later refuses that short level. Each size is above zero, so
    // the loop always advances.
    while (dataOffset < dataLength) {
        int kind = 0;
        if (formatFlags == 0x1A) {
            if (!config->supportsBGRA8888()) {
                CCLog("talvo2d: TexturePVR. BGRA8888 not supported on this device");
                return false;
            }
        } else if (formatFlags == 0x19) {
            kind = 4;
        } else if (formatFlags == 0x18) {
            kind = 2;
        }
        // Keeps the write below inside m_asMipmaps: data left over after 16 levels fails the load.
        if (m_uNumberOfMipmaps >= CC_PVRMIPMAP_MAX) {
            CCLog("TexturePVR: Maximum number of mipmaps reached. Increase the CC_PVRMIPMAP_MAX value");
            return false;
        }
        const uint64_t size = levelSize(w, h, kind, bpp);
        const uint32_t packetLength = uint32_t(std::min<uint64_t>(dataLength - dataOffset, size));
        m_asMipmaps[m_uNumberOfMipmaps].address = data + 52 + dataOffset;
        m_asMipmaps[m_uNumberOfMipmaps].len = packetLength;
        m_uNumberOfMipmaps++;
        dataOffset += packetLength;
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }
    return true;
}

bool CCTexturePVR::unpackPVRv3Data(unsigned char* dataPointer, unsigned int dataLength) {
    if (dataLength < 52) return false;
    if (le32(dataPointer) != 0x03525650) {
        CCLog("talvo2d: WARNING: pvr file version mismatch");
        return false;
    }
    const uint32_t flags = le32(dataPointer + 4);
    const uint64_t pixelFormat = le64(dataPointer + 8);
    // Without PVRTC support the search stops before the last four entries, so those formats end as
    // unsupported.
    const int rows = supportsPVRTC() ? 13 : 9;
    int row = -1;
    for (int i = 0; i < rows; ++i) {
        if (v3_pixel_formathash[i].format == pixelFormat) {
            row = v3_pixel_formathash[i].row;
            break;
        }
    }
    if (row < 0) {
        CCLog("talvo2d: WARNING: unsupported pvr pixelformat: %lx", static_cast<unsigned long>(pixelFormat));
        return false;
    }
    m_pPixelFormatInfo = &PVRTableFormats[row];
    m_bHasAlpha = m_pPixelFormatInfo->alpha;
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    // Tells callers that the premultiplied flag was set from the file itself; version 2 files
    // leave both flags false.
    m_bForcePremultipliedAlpha = true;
    if (flags & 0x2) m_bHasPremultipliedAlpha = true;

    const uint32_t height = le32(dataPointer + 24);
    const uint32_t width = le32(dataPointer + 28);
    const uint32_t mipmaps = le32(dataPointer + 44);
    const uint32_t metadataLength = le32(dataPointer + 48);
    // A count of 16 is refused too, so a version 3 file can have at most 15 levels, while the
    // version 2 loop can fill all 16 slots.
    if (mipmaps >= CC_PVRMIPMAP_MAX) {
        CCLog("TexturePVR: Maximum number of mimpaps reached. Increate the CC_PVRMIPMAP_MAX value");
        return false;
    }
    // The sum is made in 64 bits because a metadata length of 0xFFFFFFFF plus 52 would wrap to 51
    // in 32 bits and pass. Once this holds, dataOffset starts at or below dataLength and the
    // subtraction in the loop cannot go below zero.
    if (width == 0 || height == 0 || uint64_t(52) + metadataLength > dataLength) return false;
    if (!CCImage::isSizeAllowed(width, height)) return false;
    m_uWidth = width;
    m_uHeight = height;
    m_uNumberOfMipmaps = 0;
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    uint32_t dataOffset = 52 + metadataLength;
    unsigned int w = width, h = height;
    for (uint32_t i = 0; i < mipmaps; ++i) {
        int kind = 0;
        if (pixelFormat == 0x0808080861726762ULL) {
            if (!config->supportsBGRA8888()) {
                CCLog("talvo2d: TexturePVR. BGRA8888 not supported on this device");
                return false;
            }
        } else if (pixelFormat == 2 || pixelFormat == 3) {
            kind = 4;
        } else if (pixelFormat == 0 || pixelFormat == 1) {
            kind = 2;
        }
        const uint64_t size = levelSize(w, h, kind, m_pPixelFormatInfo->bpp);
        // Clamping keeps dataOffset from passing dataLength. When the data runs out, the remaining
        // levels still get entries, with length 0.
        const uint32_t packetLength = uint32_t(std::min<uint64_t>(dataLength - dataOffset, size));
        m_asMipmaps[i].address = dataPointer + dataOffset;
        m_asMipmaps[i].len = packetLength;
        m_uNumberOfMipmaps++;
        dataOffset += packetLength;
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }
    return true;
}

bool CCTexturePVR::createGLTexture() {
    unsigned int width = m_uWidth;
    unsigned int height = m_uHeight;
    if (m_uNumberOfMipmaps > 0) {
        if (m_uName != 0) ccGLDeleteTexture(m_uName);
        // Rows in the file are packed without padding. With GL's default alignment of 4, a 3-pixel
        // RGB888 row of 9 bytes would be read as 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &m_uName);
        ccGLBindTexture2D(m_uName);
        // A mipmap filter on a texture with only one level would leave it incomplete, and it would
        // sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Reading the error also clears it, so a setup problem is logged here and not blamed on
        // the first level's upload.
        GLenum setup = glGetError();
        if (setup != GL_NO_ERROR) {
            CCLog("OpenGL error 0x%04X in %s %s %d\n", setup, __FILE__, "createGLTexture", __LINE__);
        }
    }
    const bool compressed = m_pPixelFormatInfo && m_pPixelFormatInfo->compressed;
    for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) {
        // The unpackers already drop PVRTC formats on such devices; this covers createGLTexture
        // being called on its own, since it is public.
        if (compressed && !supportsPVRTC()) {
            CCLog("talvo2d: WARNING: PVRTC images are not supported");
            return false;
        }
        const unsigned char* data = m_asMipmaps[i].address;
        const GLsizei datalen = GLsizei(m_asMipmaps[i].len);
        // Each level's upload counted by its texels before it is queued.
        if (!texelsMayQueue(double(width) * height)) return false;
        if (compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), m_pPixelFormatInfo->internalFormat, GLsizei(width),  // driver: counted by texelsMayQueue
                                   GLsizei(height), 0, datalen, data);
        } else {
            // An uncompressed level shorter than its size (a cut file) is
            // not handed to GL, which would read past the data.
            const uint64_t needed = uint64_t(width) * height * m_pPixelFormatInfo->bpp / 8;
            if (uint64_t(datalen) < needed) {
                CCLog("talvo2d: TexturePVR: Error uploading compressed texture level: %u . glError: 0x%04X", i, 0);
                return false;
            }
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(m_pPixelFormatInfo->internalFormat), GLsizei(width),  // driver: counted by texelsMayQueue
                         GLsizei(height), 0, m_pPixelFormatInfo->format, m_pPixelFormatInfo->type, data);
        }
        // Only a warning, and the upload goes on: a 256 x 128 texture triggers it at level 1,
        // which is 128 x 64.
        if (i > 0 && (width != height || ccNextPOT(width) != width)) {
            CCLog("talvo2d: TexturePVR. WARNING. Mipmap level %u is not squared. Texture won't render correctly. "
                  "width=%u != height=%u",
                  i, width, height);
        }
        // For compressed levels this is the length check: GL rejects a datalen that does not match
        // the level's dimensions. On failure the texture stays in m_uName and the destructor
        // deletes it.
        GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            CCLog("talvo2d: TexturePVR: Error uploading compressed texture level: %u . glError: 0x%04X", i, err);
            return false;
        }
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
    }
    return true;
}

// On failure the object releases itself, so after a false result the caller must neither use nor
// release it.
bool CCTexturePVR::initWithContentsOfFile(const char* path) {
    if (path == nullptr) {
        release();
        return false;
    }
    // The lowered copy serves only to find the wrapper, so "A.PVR.CCZ" is recognised while the
    // loaders get the path as given. The match may be anywhere in the path, and .ccz is tried
    // before .gz.
    std::string lower = path;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    unsigned char* pvrdata = nullptr;
    long pvrlen = 0;
    // Remembers how the buffer was obtained, since the inflaters' memory has to go back through
    // free and getFileData's through delete[].
    enum { kArray, kMalloc } allocation = kArray;
    if (lower.find(".ccz") != std::string::npos) {
        pvrlen = ZipUtils::ccInflateCCZFile(path, &pvrdata);
        allocation = kMalloc;
    } else if (lower.find(".gz") != std::string::npos) {
        pvrlen = ZipUtils::ccInflateGZipFile(path, &pvrdata);
        allocation = kMalloc;
    } else {
        unsigned long size = 0;
        pvrdata = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        pvrlen = static_cast<long>(size);
    }
    if (pvrlen < 0 || pvrdata == nullptr) {
        if (allocation == kMalloc) std::free(pvrdata);
        else delete[] pvrdata;
        release();
        return false;
    }
    m_uNumberOfMipmaps = 0;
    m_uName = 0;
    m_uWidth = m_uHeight = 0;
    m_pPixelFormatInfo = nullptr;
    m_bHasAlpha = false;
    m_bHasPremultipliedAlpha = false;
    m_bForcePremultipliedAlpha = false;
    // Loading resets this, so setRetainName has to be called after a successful load.
    m_bRetainName = false;

    const unsigned int len = static_cast<unsigned int>(pvrlen);
    bool ok = unpackPVRv2Data(pvrdata, len) || unpackPVRv3Data(pvrdata, len);
    if (ok) ok = createGLTexture();
    // Freed only now because m_asMipmaps points into this buffer; from here on those addresses
    // must not be read.
    if (allocation == kMalloc) std::free(pvrdata);
    else delete[] pvrdata;
    if (!ok) {
        release();
        return false;
    }
    return true;
}

CCTexturePVR* CCTexturePVR::create(const char* path) {
    CCTexturePVR* pvr = new CCTexturePVR();
    // No release here on failure, because initWithContentsOfFile has already done it. On success
    // the autorelease means the caller must retain the object to keep it.
    if (!pvr->initWithContentsOfFile(path)) return nullptr;
    pvr->autorelease();
    return pvr;
}

CCTextureETC::CCTextureETC() : m_uName(0), m_uWidth(0), m_uHeight(0) {}

CCTextureETC::~CCTextureETC() {}

// Unlike CCTexturePVR, a failed load does not release the object, so the caller still owns it;
// name and size stay 0.
bool CCTextureETC::initWithFile(const char* file) { return loadTexture(file); }

bool CCTextureETC::loadTexture(const char*) { return false; }

NS_CC_END
