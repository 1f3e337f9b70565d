#ifndef SDK_AVFOUNDATION_SDKIMAGECAMERASOURCE_H
#define SDK_AVFOUNDATION_SDKIMAGECAMERASOURCE_H

#include "AVFoundation/SDKCameraSource.h"

class NSTimer;

namespace sdk {

// Plays image files as the camera's picture: file i of n on frame i mod
// n, at kImageCameraFramesPerSecond, from a run-loop timer (so under the
// stepped clock frames come exactly as fast as a test steps time). The
// first frame comes on the loop's next pass after start. Decoded
// pictures are kept while they fit a memory budget; a file that cannot
// be decoded is logged once and passed over.
class ImageCameraSource : public CameraSource {
public:
    explicit ImageCameraSource(std::vector<std::string> files);
    ~ImageCameraSource() override;

    bool start(NSRunLoop* loop, int width, int height, FrameHandler onFrame) override;
    void stop() override;
    bool isStarted() const override { return m_pTimer != nullptr; }

private:
    struct Picture {
        bool tried = false;
        bool failed = false;
        int width = 0;
        int height = 0;
        std::shared_ptr<const std::vector<uint8_t>> rgba;
        std::shared_ptr<const std::vector<uint8_t>> luma;
    };
    void tick();
    bool load(size_t index, Picture* out);

    std::vector<std::string> m_files;
    std::vector<Picture> m_cache;
    size_t m_uCachedBytes = 0;
    NSTimer* m_pTimer = nullptr;
    FrameHandler m_handler;
    uint64_t m_uFrameNumber = 0;
    size_t m_uNextFile = 0;
};

}  // namespace sdk

#endif
