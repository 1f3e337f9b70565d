#ifndef SDK_AVFOUNDATION_SDKV4L2CAMERASOURCE_H
#define SDK_AVFOUNDATION_SDKV4L2CAMERASOURCE_H

#include "AVFoundation/SDKCameraSource.h"

#include <cstddef>

namespace sdk {

// A Video4Linux2 capture device (a webcam at /dev/videoN), read by
// memory-mapped streaming. The device's descriptor waits on the run
// loop; each pass where it is readable takes one frame. Pictures in
// YUYV, grey or Motion-JPEG are understood; the device is asked for YUYV
// at the requested size and may answer with another size or format.
class V4L2CameraSource : public CameraSource {
public:
    explicit V4L2CameraSource(std::string device);
    ~V4L2CameraSource() override;

    bool start(NSRunLoop* loop, int width, int height, FrameHandler onFrame) override;
    void stop() override;
    bool isStarted() const override { return m_nFd >= 0; }

    // Whether the path opens as a device that captures video by streaming.
    static bool isCaptureDevice(const std::string& device);
    // One captured buffer as a frame: YUYV (BT.601, limited range), GREY
    // (full range) or Motion-JPEG; rows bytesPerLine apart. False for a
    // buffer too short for the picture or a JPEG that does not decode.
    static bool convertPicture(uint32_t format, int width, int height, int bytesPerLine, const uint8_t* data,
                               size_t used, CameraFrame* out);

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    bool fail(const char* what);
    void readable();

    std::string m_sDevice;
    int m_nFd = -1;
    int m_nToken = -1;
    NSRunLoop* m_pLoop = nullptr;
    std::vector<Buffer> m_buffers;
    uint32_t m_uFormat = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerLine = 0;
    bool m_bStreaming = false;
    FrameHandler m_handler;
    uint64_t m_uFrameNumber = 0;
};

}  // namespace sdk

#endif
