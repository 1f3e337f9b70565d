#include "AVFoundation/SDKImageCameraSource.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "Foundation/SDKClock.h"
#include "ImageIO/ImageCodec.h"

#include <fstream>
#include <iterator>

namespace sdk {

namespace {
// Pictures larger than this are refused: no camera delivers them, and
// they would only cost memory on every frame.
constexpr int kMaxImageSide = 4096;
// Decoded pictures kept between frames; a longer sequence decodes the
// rest again as it plays.
constexpr size_t kCacheBudgetBytes = 64u << 20;
// Files larger than this are not read.
constexpr std::streamoff kMaxFileBytes = 32 << 20;
}  // namespace

ImageCameraSource::ImageCameraSource(std::vector<std::string> files)
    : m_files(std::move(files)), m_cache(m_files.size()) {}

ImageCameraSource::~ImageCameraSource() { stop(); }

bool ImageCameraSource::start(NSRunLoop* loop, int, int, FrameHandler onFrame) {
    if (m_pTimer) return true;
    if (!loop || m_files.empty()) return false;
    m_handler = std::move(onFrame);
    m_uFrameNumber = 0;
    m_uNextFile = 0;
    NSTimer* t = NSTimer::timerWithTimeIntervalRepeatsBlock(1.0 / kImageCameraFramesPerSecond, true,
                                                            [this](NSTimer*) { tick(); });
    t->setFireDate(Clock::now());
    t->retain();
    m_pTimer = t;
    loop->addTimedSourceForMode(t, NSRunLoopCommonModes);
    return true;
}

void ImageCameraSource::stop() {
    if (!m_pTimer) return;
    m_pTimer->invalidate();
    m_pTimer->release();
    m_pTimer = nullptr;
    m_handler = nullptr;
}

bool ImageCameraSource::load(size_t index, Picture* out) {
    Picture& cached = m_cache[index];
    if (cached.failed) return false;
    if (cached.rgba) {
        *out = cached;
        return true;
    }
    const std::string& path = m_files[index];
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string error = "cannot be read";
    DecodedImage image;
    bool ok = false;
    if (in) {
        std::streamoff size = in.tellg();
        if (size > kMaxFileBytes) {
            error = "is too large";
        } else if (size > 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            in.seekg(0);
            if (in.read(reinterpret_cast<char*>(bytes.data()), size))
                ok = decodeImage(bytes.data(), bytes.size(), image, &error, kMaxImageSide);
        }
    }
    if (!ok) {
        // Logged once: the sequence goes on without the file.
        if (!cached.tried) NSLog("Camera: the picture %s is passed over: %s", path.c_str(), error.c_str());
        cached.tried = true;
        cached.failed = true;
        return false;
    }
    // A camera's picture is opaque: transparent parts show as black.
    std::vector<uint8_t>& px = image.rgba;
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    Picture p;
    p.tried = true;
    p.width = image.width;
    p.height = image.height;
    p.luma = lumaFromRGBA(px.data(), image.width, image.height);
    p.rgba = std::make_shared<const std::vector<uint8_t>>(std::move(px));
    const size_t bytes = p.rgba->size() + p.luma->size();
    if (m_uCachedBytes + bytes <= kCacheBudgetBytes) {
        cached = p;
        m_uCachedBytes += bytes;
    } else {
        cached.tried = true;
    }
    *out = p;
    return true;
}

void ImageCameraSource::tick() {
    // Files that fail are passed over; when all fail there is no picture.
    for (size_t tries = 0; tries < m_files.size(); ++tries) {
        const size_t index = m_uNextFile;
        m_uNextFile = (m_uNextFile + 1) % m_files.size();
        Picture p;
        if (!load(index, &p)) continue;
        CameraFrame f;
        f.width = p.width;
        f.height = p.height;
        f.rgba = p.rgba;
        f.luma = p.luma;
        f.number = m_uFrameNumber++;
        f.time = Clock::now();
        // The handler may stop this source: keep it alive for the call.
        FrameHandler handler = m_handler;
        if (handler) handler(f);
        return;
    }
}

}  // namespace sdk
