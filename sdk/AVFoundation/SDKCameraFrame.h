#ifndef SDK_AVFOUNDATION_SDKCAMERAFRAME_H
#define SDK_AVFOUNDATION_SDKCAMERAFRAME_H

#include <cstdint>
#include <memory>
#include <vector>

namespace sdk {

// One picture from the camera: opaque 8-bit RGBA rows from the top down
// for showing, and the same picture as 8-bit grey (luma) for the code
// reader. The pixel buffers are shared and never changed after the
// frame is made, so a still camera hands out the same buffers again and
// consumers may recognise a picture they have already seen.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;
    std::shared_ptr<const std::vector<uint8_t>> luma;
    // Counts the frames of one run of a source, from 0.
    uint64_t number = 0;
    // sdk::Clock seconds when the frame was taken.
    double time = 0;

    bool valid() const {
        return width > 0 && height > 0 && rgba && luma &&
               rgba->size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4 &&
               luma->size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    }
};

// Grey from RGBA by the BT.601 weights the code reader expects.
std::shared_ptr<const std::vector<uint8_t>> lumaFromRGBA(const uint8_t* rgba, int width, int height);

}  // namespace sdk

#endif
