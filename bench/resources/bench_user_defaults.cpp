// What a get of a key that neither user defaults store holds costs with
// a large old shared file (20,000 keys in <device root>/Library/Caches/
// UserDefault.xml): the engine's own getter, timed over 2,000 gets, the
// figure printed in microseconds a get beside the same gets with an old
// file of 5 keys.
//
//     bench_user_defaults
#include "Foundation/SDKPaths.h"
#include "support/user_default/CCUserDefault.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void writeOldFile(const std::string& path, int keys) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>";
    for (int i = 0; i < keys; ++i) out << "<key" << i << ">" << i << "</key" << i << ">";
    out << "</userDefaultRoot>\n";
}

// Microseconds a get of a missing key takes, over gets gets.
double microsPerGet(int gets) {
    talvo2d::CCUserDefault* defaults = talvo2d::CCUserDefault::sharedUserDefault();
    const auto start = std::chrono::steady_clock::now();
    int missing = 0;
    for (int i = 0; i < gets; ++i) missing += defaults->getIntegerForKey("absent", -1) == -1;
    const auto end = std::chrono::steady_clock::now();
    if (missing != gets) std::fprintf(stderr, "bench_user_defaults: a missing key was found\n");
    return std::chrono::duration<double, std::micro>(end - start).count() / gets;
}

}  // namespace

int main() {
    const std::string top = std::filesystem::temp_directory_path().string() + "/bench-user-defaults-" +
                            std::to_string(::getpid());
    std::filesystem::create_directories(top + "/data");
    sdk::setDeviceRoot(top + "/device");
    sdk::setBundleRoot(top + "/bundle");
    sdk::setWritableRoot(top + "/data");
    talvo2d::CCUserDefault::sharedUserDefault();
    const std::string old = talvo2d::CCUserDefault::getXMLFilePath();
    const int gets = 2000;
    for (int keys : {5, 20000}) {
        writeOldFile(old, keys);
        const double micros = microsPerGet(gets);
        std::printf("a get of a missing key, old file of %5d keys: %9.1f us (%d gets: %.1f ms)\n", keys, micros, gets,
                    micros * gets / 1000.0);
    }
    std::filesystem::remove_all(top);
    return 0;
}
