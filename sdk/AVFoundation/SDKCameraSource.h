#ifndef SDK_AVFOUNDATION_SDKCAMERASOURCE_H
#define SDK_AVFOUNDATION_SDKCAMERASOURCE_H

#include "AVFoundation/SDKCameraFrame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSRunLoop;

namespace sdk {

// Where the camera's pictures come from. Written as text:
//   "none"          no camera at all
//   "/dev/videoN"   that Video4Linux2 capture device
//   a folder        its image files (found by content) in name order,
//                   one file per frame, starting over after the last:
//                   a recorded sequence played as the live picture
//   an image file   that picture on every frame: a camera held still
//   several folders and files joined by ':' play one after the other.
struct CameraSourceChoice {
    enum class Kind { None, Images, V4L2 };
    Kind kind = Kind::None;
    std::vector<std::string> files;  // Images: the files in playing order
    std::string device;              // V4L2: the device path
    std::string origin;              // how the source was chosen, for log lines
};

// Frames per second of an image source; a capture device keeps its own.
constexpr double kImageCameraFramesPerSecond = 30.0;

// The camera a host or test chooses ("" goes back to looking it up).
void setCameraSource(const std::string& text);
// The camera of this machine, first found of:
//   what setCameraSource chose;
//   the environment variable TALVO_CAMERA_SOURCE;
//   the folder <device root>/Library/Talvo/camera, when it holds an image;
//   the first /dev/video0../dev/video63 that is a capture device.
// Kind::None when there is none.
CameraSourceChoice findCameraSource();
// Reads the text form above. Missing paths, folders without images and
// devices that cannot capture give Kind::None with a log line.
CameraSourceChoice parseCameraSource(const std::string& text, const std::string& origin);

// A running stream of frames, delivered on a run loop.
class CameraSource {
public:
    typedef std::function<void(const CameraFrame&)> FrameHandler;
    virtual ~CameraSource() = default;
    // Starts delivering frames on the loop's passes, at about the size
    // asked for where the source can choose. False (and a log line) when
    // the camera cannot be started. A source that stops by itself (a
    // device unplugged) logs why and hands over one empty frame.
    virtual bool start(NSRunLoop* loop, int width, int height, FrameHandler onFrame) = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
};

// Null for Kind::None.
std::unique_ptr<CameraSource> makeCameraSource(const CameraSourceChoice& choice);

}  // namespace sdk

#endif
