/*
 * Decides which camera to use and makes the source that plays it. findCameraSource goes through
 * the host's choice, the environment, the device's folder and the capture devices; the first three
 * go through parseCameraSource, which turns text into a list of image files or a device path.
 * makeCameraSource then builds the matching object, which delivers nothing until it is started.
 * The host's choice is the only shared state and is guarded by a mutex.
 */
#include "AVFoundation/SDKCameraSource.h"

#include "AVFoundation/SDKImageCameraSource.h"
#include "AVFoundation/SDKV4L2CameraSource.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "ImageIO/ImageCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace sdk {

namespace {
std::mutex g_cameraMutex;
std::string g_chosen;

// Sniffs the first bytes: the folder may hold notes or scripts beside
// the pictures, and only pictures are played.
bool looksLikeImage(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t head[32] = {0};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than the buffer fails the read, but gcount still tells how many bytes
    // arrived; an unreadable file gives 0 and is no image.
    const std::streamsize n = in.gcount();
    return n > 0 && detectImageKind(head, static_cast<size_t>(n)) != ImageKind::Unknown;
}

// The images of one folder in name order, or the file itself. Hidden
// files are left out.
void collectImages(const fs::path& path, std::vector<std::string>* files) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& e : fs::directory_iterator(path, ec)) {
            const std::string name = e.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code fe;
            if (e.is_regular_file(fe) && looksLikeImage(e.path())) entries.push_back(e.path());
        }
        // Directory order is unspecified, so the paths are sorted. The order is by character, not
        // by number: 10.png plays before 2.png, so numbered frames need leading zeros.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& p : entries) files->push_back(p.string());
    } else if (fs::is_regular_file(path, ec) && looksLikeImage(path)) {
        files->push_back(path.string());
    } else if (!fs::exists(path, ec)) {
        NSLog("Camera: %s does not exist", path.string().c_str());
    } else {
        NSLog("Camera: %s holds no picture", path.string().c_str());
    }
}

bool isDevicePath(const std::string& text) { return text.compare(0, 10, "/dev/video") == 0; }

std::string cameraFolder() { return deviceRoot() + "/Library/Talvo/camera"; }
}  // namespace

// The weights add up to 256, so the shift by 8 divides by their sum and the 128 rounds. White
// stays 255, since 65408 >> 8 is 255, and pure red becomes 77. Alpha is ignored, and a size that
// is not positive gives an empty buffer, not null.
std::shared_ptr<const std::vector<uint8_t>> lumaFromRGBA(const uint8_t* rgba, int width, int height) {
    const size_t n = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    auto out = std::make_shared<std::vector<uint8_t>>(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        (*out)[i] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
    }
    return out;
}

void setCameraSource(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_cameraMutex);
    g_chosen = text;
}

CameraSourceChoice parseCameraSource(const std::string& text, const std::string& origin) {
    CameraSourceChoice choice;
    choice.origin = origin;
    if (text.empty() || text == "none") return choice;
    // Only a text that starts as a device path is taken as a device. One listed after a ':' is
    // handled as a file and yields no picture.
    if (isDevicePath(text)) {
        if (V4L2CameraSource::isCaptureDevice(text)) {
            choice.kind = CameraSourceChoice::Kind::V4L2;
            choice.device = text;
        } else {
            NSLog("Camera: %s (%s) is not a capture device", text.c_str(), origin.c_str());
        }
        return choice;
    }
    size_t begin = 0;
    // Empty parts are skipped, so "a::b" and "a:" are accepted. The last part sets begin to size +
    // 1, which ends the loop.
    while (begin <= text.size()) {
        size_t end = text.find(':', begin);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(begin, end - begin);
        if (!part.empty()) collectImages(part, &choice.files);
        begin = end + 1;
    }
    if (choice.files.empty()) {
        NSLog("Camera: no picture in %s (%s)", text.c_str(), origin.c_str());
        return choice;
    }
    choice.kind = CameraSourceChoice::Kind::Images;
    return choice;
}

CameraSourceChoice findCameraSource() {
    std::string chosen;
    {
        std::lock_guard<std::mutex> lock(g_cameraMutex);
        // Copied out so that the lock is not held while files and devices are probed.
        chosen = g_chosen;
    }
    // A host choice or a set environment variable is final: if it gives no camera, the later
    // places are not tried. That lets "none" switch the camera off.
    if (!chosen.empty()) return parseCameraSource(chosen, "chosen by the host");
    if (const char* env = std::getenv("TALVO_CAMERA_SOURCE"))
        if (*env) return parseCameraSource(env, "TALVO_CAMERA_SOURCE");
    std::error_code ec;
    const std::string folder = cameraFolder();
    if (fs::is_directory(folder, ec)) {
        CameraSourceChoice choice = parseCameraSource(folder, "the device's camera folder");
        // Unlike the choices above, a folder without pictures falls through to the capture
        // devices.
        if (choice.kind != CameraSourceChoice::Kind::None) return choice;
    }
    for (int i = 0; i < 64; ++i) {
        const std::string dev = "/dev/video" + std::to_string(i);
        // Device numbers may have gaps, so a missing one does not end the search.
        if (!fs::exists(dev, ec)) continue;
        if (V4L2CameraSource::isCaptureDevice(dev)) {
            CameraSourceChoice choice;
            choice.kind = CameraSourceChoice::Kind::V4L2;
            choice.device = dev;
            choice.origin = "the first capture device";
            return choice;
        }
    }
    CameraSourceChoice none;
    none.origin = "no camera found";
    return none;
}

std::unique_ptr<CameraSource> makeCameraSource(const CameraSourceChoice& choice) {
    switch (choice.kind) {
        case CameraSourceChoice::Kind::Images:
            return std::unique_ptr<CameraSource>(new ImageCameraSource(choice.files));
        case CameraSourceChoice::Kind::V4L2:
            return std::unique_ptr<CameraSource>(new V4L2CameraSource(choice.device));
        case CameraSourceChoice::Kind::None:
            break;
    }
    return nullptr;
}

}  // namespace sdk
