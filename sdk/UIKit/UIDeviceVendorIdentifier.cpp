/*
 * Returns the UUID kept in a file under the device root. A stored value is used only when it
 * passes isUUID; otherwise a fresh one is made, written to that path and returned.
 */
#include "UIKit/UIDevice.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/SDKPaths.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>

namespace {

// Accepts just the form makeUUID prints: 36 characters, dashes at 8, 13, 18 and 23, upper-case hex
// elsewhere. Lower-case digits or a trailing newline make the stored value unusable.
bool isUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string makeUUID() {
    std::random_device random;
    unsigned char b[16];
    for (unsigned char& c : b) c = static_cast<unsigned char>(random());
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char text[40];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace

std::string UIDevice::identifierForVendor() const {
    // Held from the read to the write, so that two threads on a first call do not each make their
    // own UUID.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::string path = sdk::deviceRoot() + "/Library/Talvo/identifier-for-vendor";
    std::vector<uint8_t> bytes;
    if (sdk::readWholeFile(path, bytes, 64)) {
        std::string stored(bytes.begin(), bytes.end());
        if (isUUID(stored)) return stored;
    }
    std::string uuid = makeUUID();
    sdk::createDirectories(sdk::parentDirectory(path), 0700);
    sdk::AtomicWriteOptions options;
    options.ownerOnly = true;
    sdk::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(uuid.data()), uuid.size(), options);
    return uuid;
}
