/*
 * Checks textures from loading to drawn pixels. Image files, raw data, strings and PVR containers
 * are turned into textures, which are then queried, or drawn and read back for comparison with the
 * source. TextureTest covers pixel formats, size limits, wrapping and text, while PVRTest covers
 * the container headers, their mipmap levels and their refusals. Both rely on the GL state and
 * bundle folder of their base fixture, and the default alpha format is shared static state that a
 * test may change. Objects made with new here are given back with release.
 */
#include "GLTestBase.h"

#include "ccMacros.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTexturePVR.h"

#include <cstring>

using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;

class TextureTest : public GLTestBase {
protected:
    void SetUp() override {
        GLTestBase::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // before this one goes on.
        if (IsSkipped()) return;
        copyFile(dataPath("images/folder-templates.png"), bundle + "icon.png");
        copyFile(dataPath("images/thin-white-stripe.jpg"), bundle + "stripe.jpg");
        // The default is static and outlives a test, so it is set here for each one, even if an
        // earlier test stopped before restoring it.
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    }
};

TEST_F(TextureTest, PngDrawnReadsBackAsItsPremultipliedSource) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("icon.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 48u);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // The coordinate reaches 1, so the texture is not padded: 48 pixels in a 64-pixel texture
    // would give 0.75.
    EXPECT_FLOAT_EQ(texture->getMaxS(), 1.0f);
    // GL counts y from the bottom, so kSize - 48 places the image against the top edge. Row 0 of
    // the read-back then lines up with row 0 of the source.
    texture->drawAtPoint(CCPointMake(0, kSize - 48));
    std::vector<uint8_t> px = readBack();
    CCImage source;
    ASSERT_TRUE(source.initWithImageFile("icon.png"));
    // Tolerance: 1 per channel (the sampler's rounding).
    int worst = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48 * 4; ++x) {
            // The rows have different strides: kSize * 4 bytes in the read-back, 48 * 4 = 192 in
            // the source.
            int d = std::abs(int(px[size_t(y) * kSize * 4 + x]) - int(source.getData()[size_t(y) * 48 * 4 + x]));
            worst = std::max(worst, d);
        }
    }
    if (worst > 1) writeActual("texture-icon-actual.png", px);
    EXPECT_LE(worst, 1);
    // Outside the image nothing was drawn.
    EXPECT_EQ(px[size_t(50) * kSize * 4 + 3], 0);
}

TEST_F(TextureTest, SixteenBitRepackingEdgeValues) {
    const unsigned char white[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const unsigned char halfRed[] = {0xFF, 0x00, 0x00, 0x80};
    const unsigned char alpha7F[] = {0, 0, 0, 0x7F};
    const unsigned char alpha80[] = {0, 0, 0, 0x80};
    // Packs a single pixel and returns it as a 16-bit value. repack may hand back a new array or
    // its own input, and the flag says which, so delete[] runs only when it is set.
    auto one = [](const unsigned char* px, CCTexture2DPixelFormat f) {
        bool allocated = false;
        unsigned char* out = CCTexture2D::repack(px, true, 1, 1, f, &allocated);
        unsigned short v = 0;
        std::memcpy(&v, out, 2);
        if (allocated) delete[] out;
        return v;
    };
    EXPECT_EQ(one(white, kCCTexture2DPixelFormat_RGBA4444), 0xFFFF);
    // Each channel keeps its top 4 bits: FF, 00, 00, 80 become F, 0, 0, 8.
    EXPECT_EQ(one(halfRed, kCCTexture2DPixelFormat_RGBA4444), 0xF008);
    // Alpha is the lowest bit in this format, and the switch from clear to opaque lies between 127
    // and 128.
    EXPECT_EQ(one(alpha7F, kCCTexture2DPixelFormat_RGB5A1) & 1, 0);
    EXPECT_EQ(one(alpha80, kCCTexture2DPixelFormat_RGB5A1) & 1, 1);
    EXPECT_EQ(one(white, kCCTexture2DPixelFormat_RGB565), 0xFFFF);
    // Red fills the top 5 bits, 0x1F << 11 = 0xF800, and alpha is dropped.
    EXPECT_EQ(one(halfRed, kCCTexture2DPixelFormat_RGB565), 0xF800);
    // Starts as true so that the check below passes only if repack itself clears it. No repacking
    // is needed for this format, and the input pointer comes back.
    bool allocated = true;
    EXPECT_EQ(CCTexture2D::repack(white, true, 1, 1, kCCTexture2DPixelFormat_RGBA8888, &allocated), white);
    EXPECT_FALSE(allocated);
}

TEST_F(TextureTest, RepackedUploadsDrawTheirColours) {
    struct Case {
        CCTexture2DPixelFormat format;
        int tolerance;
    };
    // Tolerances follow the step between neighbouring values: a 4-bit channel moves in steps of
    // 255 / 15 = 17, a 5-bit one in steps of about 8.
    for (Case c : {Case{kCCTexture2DPixelFormat_RGBA4444, 17}, Case{kCCTexture2DPixelFormat_RGB5A1, 8},
                   Case{kCCTexture2DPixelFormat_RGBA8888, 1}}) {
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCImage image;
        ASSERT_TRUE(image.initWithImageFile("icon.png"));
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(&image));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        // Removes the drawing of the previous format, which would otherwise show through wherever
        // the image is not opaque.
        glClear(GL_COLOR_BUFFER_BIT);
        texture->drawAtPoint(CCPointMake(0, kSize - 48));
        std::vector<uint8_t> px = readBack();
        int worst = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48 * 4; ++x) {
                // Finds the alpha of the pixel that byte x belongs to: x = 10 lies in pixel 2,
                // whose alpha is byte 11. 192 is the row length, 48 * 4.
                const unsigned a = image.getData()[size_t(y) * 192 + (x / 4) * 4 + 3];
                // One bit of alpha keeps only the opaque and the clear pixels.
                if (c.format == kCCTexture2DPixelFormat_RGB5A1 && a != 0 && a != 255) continue;
                worst = std::max(worst, std::abs(int(px[size_t(y) * kSize * 4 + x]) - int(image.getData()[size_t(y) * 192 + x])));
            }
        }
        EXPECT_LE(worst, c.tolerance) << texture->stringForFormat();
        texture->release();
    }
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
}

// GL takes each row to start at a multiple of the unpack alignment. Three pixels make rows of 12,
// 9 and 6 bytes for the three formats, which allow 4, 1 and 2. With an alignment of 4, the 9-byte
// rows would be read as if they were 12 bytes apart.
TEST_F(TextureTest, UnpackAlignmentFollowsRowBytes) {
    const unsigned char data[3 * 3 * 4] = {0};
    struct Case {
        CCTexture2DPixelFormat format;
        GLint alignment;
    };
    for (Case c : {Case{kCCTexture2DPixelFormat_RGBA8888, 4}, Case{kCCTexture2DPixelFormat_RGB888, 1},
                   Case{kCCTexture2DPixelFormat_RGB565, 2}}) {
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithData(data, c.format, 3, 3, CCSizeMake(3, 3)));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
        texture->release();
    }
    CCTexture2D* texture = new CCTexture2D();
    // This entry point does not take compressed PVRTC data. The object still has to be released
    // after the failed init.
    EXPECT_FALSE(texture->initWithData(data, kCCTexture2DPixelFormat_PVRTC4, 4, 4, CCSizeMake(4, 4)));
    texture->release();
}

TEST_F(TextureTest, MaximumTextureSize) {
    const unsigned int max = unsigned(CCConfiguration::sharedConfiguration()->getMaxTextureSize());
    ASSERT_GT(max, 0u);
    // One buffer serves both images, so it has the size of the wider one. A height of 1 keeps it
    // small: for a limit of 16384 it is 16385 * 4 = 65540 bytes.
    std::vector<unsigned char> row(size_t(max + 1) * 4, 255);
    CCImage atMax, beyond;
    ASSERT_TRUE(atMax.initWithImageData(row.data(), int(row.size()), CCImage::kFmtRawData, int(max), 1));
    ASSERT_TRUE(beyond.initWithImageData(row.data(), int(row.size()), CCImage::kFmtRawData, int(max + 1), 1));
    CCTexture2D* a = new CCTexture2D();
    EXPECT_TRUE(a->initWithImage(&atMax));
    a->release();
    LogCapture log;
    CCTexture2D* b = new CCTexture2D();
    EXPECT_FALSE(b->initWithImage(&beyond));
    // A refused image leaves the texture without a GL name.
    EXPECT_EQ(b->getName(), 0u);
    EXPECT_TRUE(log.contains("talvo2d: WARNING: Image (" + std::to_string(max + 1) + " x 1) is bigger than the supported"));
    EXPECT_FALSE(b->initWithImage(nullptr));
    EXPECT_TRUE(log.contains("talvo2d: CCTexture2D. Can't create Texture. UIImage is nil"));
    b->release();
}

TEST_F(TextureTest, FormatsNamesAndGeometry) {
    CCTexture2D* texture = new CCTexture2D();
    EXPECT_STREQ(texture->description(), "<CCTexture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    // RGB888 reports 32 bits per pixel, not 24, so this figure does not give the size of tightly
    // packed RGB data.
    EXPECT_EQ(texture->bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB888), 32u);
    EXPECT_EQ(texture->bitsPerPixelForFormat(kCCTexture2DPixelFormat_PVRTC2), 2u);
    std::vector<unsigned char> data(1024 * 4, 0);
    ASSERT_TRUE(texture->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSizeMake(20, 10)));
    // The 20 x 10 content sits in a 32 x 32 texture, so the coordinates end at 0.625 and 0.3125.
    EXPECT_FLOAT_EQ(texture->getMaxS(), 20.0f / 32);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 10.0f / 32);
    EXPECT_STREQ(texture->stringForFormat(), "RGBA8888");
    const GLuint name = texture->getName();
    // Changes the reported sizes alone: the GL texture stays the same one, and the coordinates
    // keep the ratio from the upload.
    texture->resizeForBg(640, 960);
    EXPECT_EQ(texture->getPixelsWide(), 640u);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 960.0f);
    EXPECT_EQ(texture->getName(), name);
    EXPECT_FLOAT_EQ(texture->getMaxS(), 20.0f / 32);
    texture->release();
}

TEST_F(TextureTest, MipmapsAndWrapOnlyOnPowersOfTwo) {
    std::vector<unsigned char> data(256 * 128 * 4, 9);
    CCTexture2D* pot = new CCTexture2D();
    ASSERT_TRUE(pot->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 256, 128, CCSizeMake(256, 128)));
    pot->generateMipmap();
    EXPECT_TRUE(pot->hasMipmaps());
    ccTexParams repeat = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    pot->setTexParameters(&repeat);
    GLint wrap = 0;
    // Reads the parameter of whichever texture is bound, so it depends on setTexParameters having
    // bound this one.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    pot->release();

    CCTexture2D* npot = new CCTexture2D();
    ASSERT_TRUE(npot->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 100, 100, CCSizeMake(100, 100)));
    LogCapture log;
    npot->generateMipmap();
    EXPECT_FALSE(npot->hasMipmaps());
    // Repeating is not applied to a 100 x 100 texture: the wrap mode becomes clamp-to-edge and a
    // warning is logged.
    npot->setTexParameters(&repeat);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_TRUE(log.contains("GL_CLAMP_TO_EDGE should be used in NPOT dimensions"));
    npot->release();
}

TEST_F(TextureTest, TextTexturesFromAFontDefinition) {
    ccFontDefinition def;
    def.m_fontName = "Helvetica";
    def.m_fontSize = 20;
    def.m_alignment = kCCTextAlignmentLeft;
    def.m_vertAlignment = kCCVerticalTextAlignmentCenter;
    def.m_dimensions = CCSizeMake(120, 40);
    def.m_fontFillColor = ccc3(255, 128, 0);
    def.m_stroke.m_strokeEnabled = true;
    def.m_stroke.m_strokeSize = 1.5f;
    def.m_stroke.m_strokeColor = ccc3(0, 0, 255);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithString("Label", &def));
    // With the stroke on, the texture is 2 pixels larger each way than the requested box: 120 x 40
    // becomes 122 x 42.
    EXPECT_EQ(texture->getPixelsWide(), 122u);
    EXPECT_EQ(texture->getPixelsHigh(), 42u);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
    CCTexture2D* plain = new CCTexture2D();
    ASSERT_TRUE(plain->initWithString("Plain", "Arial", 18.7f));
    EXPECT_GT(plain->getPixelsWide(), 10u);
    plain->release();
    CCTexture2D* none = new CCTexture2D();
    // An empty string gives no texture: init returns false.
    EXPECT_FALSE(none->initWithString("", "Arial", 18));
    none->release();
}

class PVRTest : public GLTestBase {
protected:
    // Copies a fixture into the bundle and returns its full path. Callers use c_str() on the
    // returned temporary, which lives until the end of the call it is passed to.
    std::string pvr(const std::string& name) {
        copyFile(dataPath("pvr/" + name), bundle + name);
        return bundle + name;
    }
};

TEST_F(PVRTest, VersionTwoChainLevels) {
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithPVRFile(pvr("v2-rgba8888-chain.pvr").c_str()));
    EXPECT_EQ(texture->getPixelsWide(), 64u);
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(texture->getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    GLint minFilter = 0;
    // The query below acts on the bound texture, so this one is bound first. A texture with
    // several levels is expected to get a mipmap filter without being asked.
    ccGLBindTexture2D(texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    texture->release();
}

TEST_F(PVRTest, LevelSizesFromTheHeaders) {
    // 256 x 256 RGBA 8888 with the whole chain: 349524 bytes of data.
    std::vector<unsigned char> file(52 + 349524, 0);
    // The fourth value counts the levels below the base, so 8 here gives the 9 levels expected
    // later, from 256 x 256 down to 1 x 1.
    const uint32_t header[13] = {52, 256, 256, 8, 0x12, 349524, 32, 0, 0, 0, 0xFF, 0, 1};
    std::memcpy(file.data(), header, sizeof header);
    // Byte 44 is the twelfth header word, left 0 in the array. The tag has to be written after the
    // header copy, which would overwrite it.
    std::memcpy(file.data() + 44, "PVR!", 4);
    CCTexturePVR* loader = new CCTexturePVR();
    ASSERT_TRUE(loader->unpackPVRv2Data(file.data(), unsigned(file.size())));
    ASSERT_EQ(loader->getNumberOfMipmaps(), 9u);
    EXPECT_EQ(loader->getMipmaps()[0].len, 262144u);
    EXPECT_EQ(loader->getMipmaps()[8].len, 4u);
    loader->release();

    std::vector<unsigned char> tc = testsupport::readFile(dataPath("pvr/v2-pvrtc4.pvr"));
    loader = new CCTexturePVR();
    // Without PVRTC in the GPU the format is not in the table.
    LogCapture log;
    EXPECT_FALSE(loader->unpackPVRv2Data(tc.data(), unsigned(tc.size())));
    EXPECT_TRUE(log.contains("talvo2d: WARNING: Unsupported PVR Pixel Format: 0x19. Re-encode it with a OpenGL pixel format variant"));
    loader->release();

    std::vector<unsigned char> v3 = testsupport::readFile(dataPath("pvr/v3-rgb565-meta4.pvr"));
    loader = new CCTexturePVR();
    ASSERT_TRUE(loader->unpackPVRv3Data(v3.data(), unsigned(v3.size())));
    // The level points into the caller's buffer and is not a copy, so v3 must stay alive and
    // unchanged while the loader is used. The offset is 52 header bytes plus 4 of metadata.
    EXPECT_EQ(loader->getMipmaps()[0].address, v3.data() + 56);
    EXPECT_EQ(loader->getFormat(), kCCTexture2DPixelFormat_RGB565);
    loader->release();
}

// A header may declare a texture far larger than the file: the size is
// checked against the image pixel limit before any level is read.
TEST_F(PVRTest, DeclaredSizeOverThePixelLimitIsRefused) {
    std::vector<unsigned char> v2(52 + 64, 0);
    // Declares 8192 x 8192 = 67108864 pixels, four times the limit of 16777216, with just 64 bytes
    // of data behind it.
    const uint32_t header[13] = {52, 8192, 8192, 0, 0x12, 64, 32, 0, 0, 0, 0xFF, 0, 1};
    std::memcpy(v2.data(), header, sizeof header);
    std::memcpy(v2.data() + 44, "PVR!", 4);
    std::vector<unsigned char> v3 = testsupport::readFile(dataPath("pvr/v3-rgb565-meta4.pvr"));
    ASSERT_GT(v3.size(), 52u);
    const uint32_t side = 8192;
    // In a version 3 header the height lies at byte 24 and the width at byte 28; the size check
    // above keeps both writes inside the buffer.
    std::memcpy(v3.data() + 24, &side, 4);
    std::memcpy(v3.data() + 28, &side, 4);
    for (int version : {2, 3}) {
        LogCapture log;
        CCTexturePVR* loader = new CCTexturePVR();
        EXPECT_FALSE(version == 2 ? loader->unpackPVRv2Data(v2.data(), unsigned(v2.size()))
                                  : loader->unpackPVRv3Data(v3.data(), unsigned(v3.size())));
        EXPECT_TRUE(log.contains("image refused: image of 8192x8192 pixels is over the pixel limit of 16777216"))
            << version << "\n" << log.all();
        loader->release();
    }
}

TEST_F(PVRTest, RefusalsAndWrappers) {
    struct Case {
        const char* file;
        bool ok;
        const char* line;
    };
    // A null line means no message is checked, not that the log must be empty. A flipped image
    // still loads, with a warning. The last two rows are compressed wrappers, one with its
    // extension in capitals.
    const Case cases[] = {
        {"v2-flipped.pvr", true, "talvo2d: WARNING: Image is flipped. Regenerate it using PVRTexTool"},
        {"v2-npot.pvr", true, nullptr},
        {"v2-pvrtc4.pvr", false, "talvo2d: WARNING: Unsupported PVR Pixel Format: 0x19"},
        {"v2-pvrtc2.pvr", false, "talvo2d: WARNING: Unsupported PVR Pixel Format: 0x18"},
        {"v3-pvrtc4.pvr", false, "talvo2d: WARNING: unsupported pvr pixelformat: 3"},
        {"v2-overlong.pvr", true, nullptr},
        {"v3-too-many-levels.pvr", false, "Maximum number of mimpaps reached"},
        {"v3-rgba8888-chain.pvr", true, nullptr},
        {"v3-chain.pvr.gz", true, nullptr},
        {"v2-chain.PVR.CCZ", true, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The texture comes from the shared cache and was not created here, so it is not released
        // here, unlike the loader below.
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pvr(c.file).c_str());
        EXPECT_EQ(texture != nullptr, c.ok) << c.file << "\n" << log.all();
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.file << "\n" << log.all();
        }
        // Whatever the cause, a refusal must be reported twice: by the PVR loader and by the cache
        // that asked for it.
        if (!c.ok) {
            EXPECT_TRUE(log.contains("talvo2d: Couldn't load PVR image"));
            EXPECT_TRUE(log.contains("talvo2d: Couldn't add PVRImage:"));
        }
    }
    CCTexturePVR* etc = nullptr;
    (void)etc;
    CCTextureETC* loader = new CCTextureETC();
    // A PVR file is not accepted by the ETC loader, even one that loads as PVR in the table above.
    EXPECT_FALSE(loader->initWithFile(pvr("v2-flipped.pvr").c_str()));
    loader->release();
}
