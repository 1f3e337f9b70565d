/*
 * Measures QR reading twice: the scanner alone on one still frame, and a whole capture session run
 * for simulated seconds. The first benchmark hands the scanner a grey frame held in memory, with
 * or without a code in it. The second feeds fixture pictures through a device input to a preview
 * layer and a metadata output, driven by the main run loop under a stepped clock. The clock and
 * the camera source are process-wide, so that benchmark sets them first and puts them back at its
 * end.
 */
#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/AVCaptureDeviceInput.h"
#include "AVFoundation/AVCaptureMetadataOutput.h"
#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "AVFoundation/SDKCameraFrame.h"
#include "AVFoundation/SDKQRScanner.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "ImageIO/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A 480 x 360 grey frame (the medium preset's size) with the fixture's
// code pasted in its middle, or a plain gradient when withCode is false.
std::vector<uint8_t> mediumFrame(bool withCode) {
    // The background runs from 120 to 179: at x = 100, y = 50 the sum 150 leaves 30, giving 150.
    const int w = 480, h = 360;
    std::vector<uint8_t> luma(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) luma[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(120 + (x + y) % 60);
    if (!withCode) return luma;
    std::ifstream in(std::string(TALVO_CAMERA_FIXTURES) + "/qr-http.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sdk::DecodedImage image;
    // A fixture that is missing or unreadable leaves the plain gradient, which then shows up as
    // codes_per_frame of 0 under the "with a code" label.
    if (!sdk::decodeImage(bytes.data(), bytes.size(), image)) return luma;
    auto code = sdk::lumaFromRGBA(image.rgba.data(), image.width, image.height);
    // Centres the picture: one of 100 x 100 starts at column 190, row 130. It must not be larger
    // than the frame, or the copy below would leave the luma buffer.
    const int ox = (w - image.width) / 2, oy = (h - image.height) / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            luma[static_cast<size_t>(oy + y) * w + ox + x] = (*code)[static_cast<size_t>(y) * image.width + x];
    return luma;
}

void BM_ReadQRInFrame(benchmark::State& state) {
    const bool withCode = state.range(0) != 0;
    const std::vector<uint8_t> luma = mediumFrame(withCode);
    // The scanner and the frame are made outside the timed loop, so only scan and the handling of
    // its result are counted.
    sdk::QRScanner scanner;
    size_t found = 0;
    for (auto _ : state) {
        std::vector<sdk::QRCode> codes = scanner.scan(luma.data(), 480, 360);
        found += codes.size();
        benchmark::DoNotOptimize(codes);
    }
    state.counters["codes_per_frame"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetLabel(withCode ? "480x360 with a code" : "480x360 without a code");
}
BENCHMARK(BM_ReadQRInFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One second of a camera alternating two pictures (so every frame is
// read and fitted anew) through a session with a preview layer cut to a
// 320 x 568 point screen and a QR output: what the wallpaper costs per
// second of camera, apart from the compositor.
void BM_CameraSecond(benchmark::State& state) {
    sdk::Clock::useSteppedClock();
    sdk::setCameraSource(std::string(TALVO_CAMERA_FIXTURES) + "/qr-http.png:" + TALVO_CAMERA_FIXTURES +
                         "/no-code.png");
    AVCaptureSession* session = new AVCaptureSession();
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
    AVCaptureVideoPreviewLayer* layer = AVCaptureVideoPreviewLayer::layerWithSession(session);
    layer->retain();
    layer->setFrame(CGRectMake(0, 0, 320, 568));
    layer->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    AVCaptureMetadataOutput* output = new AVCaptureMetadataOutput();
    session->addOutput(output);
    output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
    AVCaptureMetadataOutputObjectsDelegate delegate;
    output->setMetadataObjectsDelegateQueue(&delegate, NSRunLoop::mainRunLoop());
    session->startRunning();
    // Under the stepped clock a second passes without being waited for, so an iteration's time is
    // the work done in that second.
    for (auto _ : state) NSRunLoop::mainRunLoop()->advanceBy(1.0);
    session->stopRunning();
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    // The rate is per simulated second: 300 frames over 10 iterations give 30.
    state.counters["frames_per_iteration"] =
        static_cast<double>(session->framesDelivered()) / static_cast<double>(state.iterations());
    // The delegate is a local variable, so the output and the session are let go while it still
    // exists.
    output->release();
    layer->release();
    session->release();
    sdk::setCameraSource("");
    sdk::Clock::useRealClock();
}
BENCHMARK(BM_CameraSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
