// Particle definition files: the table of fixtures in data/ (written by
// tools/fixtures/particles/make_definitions.py) either loads, drawing with
// the texture the folder rules pick, or is refused with its own log line.

#include "ParticleTestSupport.h"

#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "textures/CCTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace talvo2d;
using namespace particletest;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kNone{0, 0, 0, 0};

struct DefinitionCase {
    const char* file;
    // Empty when the file loads; otherwise the text of the refusal.
    const char* refusal;
    unsigned int total;
    int mode;
    // Colour of the particles drawn after a short update (kNone: not drawn).
    Rgba colour;
};

const DefinitionCase kCases[] = {
    {"particles/gravity-xml.plist", "", 4, kCCParticleModeGravity, kRed},
    // Integer keys written as reals are truncated.
    {"particles/gravity-binary.plist", "", 500, kCCParticleModeGravity, kRed},
    {"particles/radius-xml.plist", "", 4, kCCParticleModeRadius, kRed},
    {"particles/radius-binary.plist", "", 4, kCCParticleModeRadius, kGreen},
    // The named file does not exist: the zlib data inside is the image.
    {"particles/embedded-zlib.plist", "", 4, kCCParticleModeGravity, kBlue},
    // Missing keys read as 0; no life span means every particle dies at once.
    {"particles/missing-keys.plist", "", 8, kCCParticleModeGravity, kNone},
    {"particles/max-16384.plist", "", 16384, kCCParticleModeGravity, kRed},
    // The texture's own folder gives way to the definition's.
    {"particles/texture-in-other-folder.plist", "", 4, kCCParticleModeGravity, kRed},
    {"particles/texture-own-folder.plist", "", 4, kCCParticleModeGravity, kRed},
    {"particles/texture-escapes.plist", "", 4, kCCParticleModeGravity, kRed},
    {"top-level.plist", "", 4, kCCParticleModeGravity, kBlue},
    // An empty name is no texture (not the folder): the data inside is used.
    {"particles/texture-empty-with-data.plist", "", 4, kCCParticleModeGravity, kGreen},
    {"particles/disguised.plist", "", 4, kCCParticleModeGravity, kRed},

    {"particles/absent.plist", "Particles: file not found", 0, 0, kNone},
    {"particles/not-a-plist.plist", "is not a property list", 0, 0, kNone},
    {"particles/no-max.plist", "maxParticles '' refused", 0, 0, kNone},
    {"particles/max-minus-one.plist", "maxParticles '-1' refused", 0, 0, kNone},
    {"particles/max-16385.plist", "maxParticles '16385' refused", 0, 0, kNone},
    {"particles/max-2e9.plist", "refused (1 to 16384)", 0, 0, kNone},
    {"particles/max-text.plist", "maxParticles 'many' refused", 0, 0, kNone},
    {"particles/emitter-type-2.plist", "Invalid emitterType in config file", 0, 0, kNone},
    {"particles/bad-base64.plist", "CCParticleSystem: error decoding textureImageData", 0, 0, kNone},
    {"particles/not-deflate.plist", "CCParticleSystem: error ungzipping textureImageData", 0, 0, kNone},
    {"particles/not-image.plist", "CCParticleSystem: error init image with Data", 0, 0, kNone},
    {"particles/texture-empty.plist", "CCParticleSystem: error loading the texture", 0, 0, kNone},
    {"particles/texture-missing.plist", "CCParticleSystem: error loading the texture", 0, 0, kNone},
};

// Whether some pixel of the frame has the colour (alpha aside).
bool frameShows(Rgba colour)
{
    Image frame = readFrame();
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            Rgba p = frame.at(x, y);
            if (p.r == colour.r && p.g == colour.g && p.b == colour.b) return true;
        }
    }
    return false;
}

class DefinitionFiles : public StageTest {
protected:
    void TearDown() override
    {
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        StageTest::TearDown();
    }
    // Draws the system after one short update into a cleared frame.
    void drawAfterUpdate(CCParticleSystemQuad* q)
    {
        // Long enough for the slowest fixture to emit one particle.
        q->update(0.6f);
        clearTo(Rgba{0, 0, 0, 0});
        talvotest::drawNode(q);
    }
};

}  // namespace

TEST_F(DefinitionFiles, EachFileLoadsOrIsRefusedAsDecided)
{
    for (const DefinitionCase& c : kCases) {
        SCOPED_TRACE(c.file);
        // Shared textures would hide which file a name resolved to.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        LogCapture log;
        CCParticleSystemQuad* q = CCParticleSystemQuad::create(c.file);
        if (*c.refusal) {
            EXPECT_EQ(q, nullptr);
            EXPECT_TRUE(log.contains(c.refusal)) << log.all();
            continue;
        }
        ASSERT_NE(q, nullptr) << log.all();
        stage()->addChild(q);
        EXPECT_EQ(q->getTotalParticles(), c.total);
        EXPECT_EQ(q->getEmitterMode(), c.mode);
        EXPECT_NE(q->getTexture(), nullptr);
        EXPECT_FALSE(q->getOpacityModifyRGB());
        EXPECT_NE(q->getDefinitionPath().find(c.file), std::string::npos);
        if (c.colour != kNone) {
            drawAfterUpdate(q);
            EXPECT_TRUE(frameShows(c.colour));
        }
    }
}

TEST_F(DefinitionFiles, ValuesAreReadAsText)
{
    CCParticleSystemQuad* q = CCParticleSystemQuad::create("particles/gravity-xml.plist");
    ASSERT_NE(q, nullptr);
    stage()->addChild(q);
    // The source position moves the node; the emitter's own stays.
    EXPECT_TRUE(q->getPosition().equals(CCPoint(32, 32)));
    EXPECT_TRUE(q->getSourcePosition().equals(CCPointZero));
    EXPECT_FLOAT_EQ(q->getGravity().y, -5.0f);
    EXPECT_TRUE(q->getRotationIsDir());
    EXPECT_FLOAT_EQ(q->getEmissionRate(), 2.0f);
    EXPECT_EQ(q->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(q->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));

    CCParticleSystemQuad* r = CCParticleSystemQuad::create("particles/radius-xml.plist");
    ASSERT_NE(r, nullptr);
    stage()->addChild(r);
    EXPECT_FLOAT_EQ(r->getStartRadius(), 20.0f);
    EXPECT_FLOAT_EQ(r->getEndRadius(), -1.0f);
    // The file's variance of the end radius is never read.
    EXPECT_FLOAT_EQ(r->getEndRadiusVar(), 0.0f);
    EXPECT_FLOAT_EQ(r->getRotatePerSecond(), 90.0f);
}

TEST_F(DefinitionFiles, AbsoluteTextureNamesResolveOnlyInsideTheRoots)
{
    CCDictionary* dict = CCDictionary::createWithContentsOfFile("particles/gravity-xml.plist");
    ASSERT_NE(dict, nullptr);

    // A real image outside every root.
    char outside[] = "/tmp/particles-outside-XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    const std::string image = std::string(outside) + "/dot.png";
    {
        std::ifstream in(dataPath("particles/dot.png"), std::ios::binary);
        std::ofstream out(image, std::ios::binary);
        out << in.rdbuf();
    }
    struct Case {
        std::string name;
        bool loads;
    };
    const Case cases[] = {{image, false}, {dataPath("particles/dot.png"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        dict->setObject(CCString::create(c.name), "textureFileName");
        CCParticleSystemQuad* q = new CCParticleSystemQuad();
        LogCapture log;
        // No folder: the name is used as written.
        EXPECT_EQ(q->initWithDictionary(dict, nullptr), c.loads);
        EXPECT_EQ(log.contains("CCParticleSystem: error loading the texture"), !c.loads);
        q->cleanup();
        q->release();
    }
    std::remove(image.c_str());
    rmdir(outside);
}

TEST_F(DefinitionFiles, DefinitionsNamingOnePathShareTheFirstTexture)
{
    // Both name particles/dot.png; the second takes the cached texture.
    CCParticleSystemQuad* a = CCParticleSystemQuad::create("particles/texture-own-folder.plist");
    CCParticleSystemQuad* b = CCParticleSystemQuad::create("particles/texture-in-other-folder.plist");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    stage()->addChild(a);
    stage()->addChild(b);
    EXPECT_EQ(a->getTexture(), b->getTexture());
}
