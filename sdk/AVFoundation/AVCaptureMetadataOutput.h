#ifndef SDK_AVFOUNDATION_AVCAPTUREMETADATAOUTPUT_H
#define SDK_AVFOUNDATION_AVCAPTUREMETADATAOUTPUT_H

#include "AVFoundation/AVCaptureOutput.h"
#include "AVFoundation/AVMetadataObject.h"

#include <memory>
#include <string>
#include <vector>

class AVCaptureConnection;
class NSRunLoop;

namespace sdk {
class QRScanner;
}

// Hears of the codes found in the camera's pictures. Optional.
class AVCaptureMetadataOutputObjectsDelegate {
public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutputDidOutputMetadataObjectsFromConnection(
        AVCaptureOutput* captureOutput, const std::vector<AVMetadataObject*>& metadataObjects,
        AVCaptureConnection* connection) {}
};

// Reads codes in the session's pictures. QR codes are read (through
// zbar) while AVMetadataObjectTypeQRCode is among the object types; each
// frame in which codes are found is reported to the delegate on its
// queue, one machine-readable code object per code. Frames without a
// code are not reported.
// Made the platform way: new AVCaptureMetadataOutput() (retain count 1).
class AVCaptureMetadataOutput : public AVCaptureOutput {
public:
    AVCaptureMetadataOutput();
    ~AVCaptureMetadataOutput() override;

    // The QR type while the output is in a session with a camera; empty
    // otherwise.
    std::vector<std::string> availableMetadataObjectTypes() const;
    const std::vector<std::string>& metadataObjectTypes() const { return m_types; }
    // Types that are not available now are refused with a log line and
    // the types stay as they were (the platform raises).
    void setMetadataObjectTypes(const std::vector<std::string>& types);

    // The delegate is not retained (it must clear itself before it goes).
    // The queue stands for the platform's dispatch queue: the run loop
    // whose passes deliver the reports, normally NSRunLoop::mainRunLoop().
    // A delegate without a queue is refused with a log line.
    void setMetadataObjectsDelegateQueue(AVCaptureMetadataOutputObjectsDelegate* delegate, NSRunLoop* queue);
    AVCaptureMetadataOutputObjectsDelegate* metadataObjectsDelegate() const { return m_pDelegate; }
    NSRunLoop* metadataObjectsCallbackQueue() const { return m_pQueue; }

    // Frames whose picture was read (a picture seen again is not read again).
    uint64_t framesScanned() const { return m_uFramesScanned; }

    const char* className() const override { return "AVCaptureMetadataOutput"; }

protected:
    void captureFrame(const sdk::CameraFrame& frame, AVCaptureConnection* connection) override;

private:
    struct FoundCode {
        std::string text;
        std::vector<CGPoint> corners;  // unit coordinates
    };
    bool wantsQR() const;

    std::vector<std::string> m_types;
    AVCaptureMetadataOutputObjectsDelegate* m_pDelegate = nullptr;
    NSRunLoop* m_pQueue = nullptr;
    std::unique_ptr<sdk::QRScanner> m_pScanner;
    // The last picture read and what was found in it: a still camera
    // hands out the same pixels again, and they need no second reading.
    std::shared_ptr<const std::vector<uint8_t>> m_pLastLuma;
    std::vector<FoundCode> m_lastCodes;
    uint64_t m_uFramesScanned = 0;
};

#endif
