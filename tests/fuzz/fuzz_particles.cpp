// The particle definition reader: a definition file (XML or binary
// property list) inside a read root, beside the image its textureFileName
// usually names, loaded by the quad system and then run and drawn for a
// few frames so that whatever values it let through meet the simulation,
// the quad writer and the upload. Drawing goes to a small headless GL
// target; without GL the reader still runs (the texture then fails).
#include "TestGL.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/NSLog.h"
#include "cocoa/CCPoolManager.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "textures/CCTextureCache.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The director asks for an application object once nodes draw.
class FuzzApplication : public talvo2d::CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::string g_root;
bool g_gl = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    g_root = std::string(tmp ? tmp : "/tmp") + "/fuzz-particles-" + std::to_string(getpid()) + "/";
    // The image the fixtures name sits beside the definition.
    if (std::system(("rm -rf '" + g_root + "' && mkdir -p '" + g_root + "' && cp '" + TALVO_PARTICLE_IMAGE + "' '" +
                     g_root + "dot.png'")
                        .c_str()) != 0)
        std::abort();
    new FuzzApplication();
    g_gl = talvotest::openEngineTarget(talvotest::sharedTarget(), 64, 64, nullptr);
    sdk::setReadRoots({g_root});
    talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath(g_root.c_str());
    talvo2d::CCPoolManager::sharedPoolManager()->push();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = g_root + "definition.plist";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    talvo2d::CCPoolManager::sharedPoolManager()->push();
    if (talvo2d::CCParticleSystemQuad* system = talvo2d::CCParticleSystemQuad::create("definition.plist")) {
        for (int i = 0; i < 4; ++i) {
            system->update(0.25f);
            if (g_gl) talvotest::drawNode(system);
        }
    }
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
    // An embedded image is cached under the definition's texture name:
    // the next input must not find it there.
    talvo2d::CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
