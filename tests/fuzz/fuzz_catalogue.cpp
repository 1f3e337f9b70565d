// The catalogue application's readers of what the server sends: every
// reply reader over the bytes as a reply, and the package unpacker over
// the bytes as a downloaded archive (unpacked into a scratch folder that
// is emptied after each run).
#include "TalvoXMLReader.h"
#include "TalvoZipUtils.h"
#include "Foundation/NSLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::string g_root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    g_root = std::string(tmp ? tmp : "/tmp") + "/fuzz-catalogue-" + std::to_string(getpid());
    std::filesystem::remove_all(g_root);
    std::filesystem::create_directories(g_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using talvopapers::TalvoXMLReader;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    (void)TalvoXMLReader::getSidFromXMLData(reply);
    (void)TalvoXMLReader::getDomainFromXMLData(reply);
    (void)TalvoXMLReader::getURLsFromXMLData(reply);
    (void)TalvoXMLReader::getUidAndPasswordFromXMLData(reply);
    (void)TalvoXMLReader::getWallpaperTypesFromXMLData(reply);
    (void)TalvoXMLReader::getWallpaperItemsFromXMLData(reply);
    (void)TalvoXMLReader::isBadRequestIdReply(reply);
    (void)TalvoXMLReader::isResultReply(reply);

    const std::string archive = g_root + "/4525.zip";
    const std::string target = g_root + "/unpacked";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        std::filesystem::create_directories(target);
        (void)talvopapers::TalvoZipUtils::unzipFileToPath(archive, target);
        // Nothing may land outside the target.
        for (const auto& entry : std::filesystem::directory_iterator(g_root)) {
            const std::string name = entry.path().filename().string();
            if (name != "4525.zip" && name != "unpacked") std::abort();
        }
        std::filesystem::remove_all(target);
    }
    return 0;
}
