#ifndef SDK_AVFOUNDATION_SDKQRSCANNER_H
#define SDK_AVFOUNDATION_SDKQRSCANNER_H

#include "Foundation/CGGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sdk {

// A QR code found in a picture: its text (the code's bytes, which may
// hold any value) and its corners in pixels.
struct QRCode {
    std::string text;
    std::vector<CGPoint> corners;
};

// Finds QR codes (and no other symbology) in grey pictures, through the
// zbar library. One scanner per consumer; not shared between threads.
class QRScanner {
public:
    QRScanner();
    ~QRScanner();
    QRScanner(const QRScanner&) = delete;
    QRScanner& operator=(const QRScanner&) = delete;

    // luma holds width x height bytes, rows from the top down.
    std::vector<QRCode> scan(const uint8_t* luma, int width, int height);

private:
    void* m_pScanner;
};

}  // namespace sdk

#endif
