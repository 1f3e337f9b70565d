// PVR textures and their packings, from bytes: every input is loaded as
// a texture the way a package's file is, by its name (plain ".pvr",
// ".pvr.ccz" when it starts as a CCZ file does, ".pvr.gz" when it starts
// as gzip does), headers of both versions read, the levels checked and
// uploaded to a small headless GL target; and it is inflated as a CCZ
// file on its own. Without GL the readers still run (the upload fails).
#include "Foundation/NSLog.h"
#include "Foundation/PathPolicy.h"
#include "TestGL.h"
#include "cocoa/CCPoolManager.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTexture2D.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string g_root;

std::string put(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = g_root + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    // Big enough for every seed; small enough that a mutated CCZ header
    // that declares the most allowed costs milliseconds, not seconds, in
    // the sanitizer build (whose calloc writes every byte).
    talvo2d::ZipUtils::setInflateSizeLimit(4u << 20);
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    g_root = std::string(tmp ? tmp : "/tmp") + "/fuzz-pvr-" + std::to_string(getpid()) + "/";
    if (std::system(("rm -rf '" + g_root + "' && mkdir -p '" + g_root + "'").c_str()) != 0) std::abort();
    talvotest::openEngineTarget(talvotest::sharedTarget(), 64, 64, nullptr);
    sdk::setReadRoots({g_root});
    talvo2d::CCPoolManager::sharedPoolManager()->push();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = "input.pvr";
    if (size >= 4 && std::memcmp(data, "CCZ", 3) == 0) name = "input.pvr.ccz";
    else if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) name = "input.pvr.gz";
    const std::string path = put(name, data, size);
    talvo2d::CCTexture2D* texture = new talvo2d::CCTexture2D();
    if (texture->initWithPVRFile(path.c_str())) {
        // A texture that loaded has the size its first level claims.
        if (texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) __builtin_trap();
    }
    texture->release();
    unsigned char* out = nullptr;
    const int n = talvo2d::ZipUtils::ccInflateCCZFile(path.c_str(), &out);
    if (n > 0 && out == nullptr) __builtin_trap();
    std::free(out);
    std::remove(path.c_str());
    return 0;
}
