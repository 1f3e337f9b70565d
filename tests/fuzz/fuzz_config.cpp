// The package configuration reader: a configuration file (plain or with
// the encrypted-file marker) under a packages root, read by wallpaper id
// and turned into the scene controller's table.
#include "ParserKeys.h"
#include "TalvoXMLParser.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string g_packages;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/fuzz-config-" + std::to_string(getpid());
    if (std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/bundle' '" + root +
                     "/docs/Talvo/software/wallpaper' '" + root + "/docs/Talvo/script/local'")
                        .c_str()) != 0)
        std::abort();
    g_packages = root + "/docs/Talvo/";
    talvo2d::CCFileUtilsIOS::setApplicationRoots(root + "/bundle/", root + "/docs/");
    // Any key: inputs with the encrypted-file marker go through the decryptor.
    sdk::Settings::shared().setStringForKey("0123456789abcdef", AESDecryptKey);
    talvo2d::CCPoolManager::sharedPoolManager()->push();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = g_packages + "software/wallpaper/wallpaper_item_1_zh_CN.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    talvo2d::CCPoolManager::sharedPoolManager()->push();
    if (TalvoXMLParser* parser = TalvoXMLParser::createWithWallpaperID("1", g_packages.c_str())) parser->parseXML();
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
