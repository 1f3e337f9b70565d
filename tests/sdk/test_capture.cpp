/*
 * Runs the capture classes without a real camera: picture files or folders are played as frames
 * while the tests advance the run loop's time. The source has to be chosen before the default
 * device is asked for; the device then becomes a session's input. Each frame goes from the session
 * to its outputs and preview layers, and a code found in it is reported to the delegate in a later
 * run loop pass. The tests therefore advance time before they look at reports. Sessions, outputs
 * and layers are reference counted, and the tests release what they create. The last two tests
 * call the picture fitting and buffer conversion directly, with no session.
 */
#include "AVFoundation/AVCaptureConnection.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/AVCaptureDeviceInput.h"
#include "AVFoundation/AVCaptureMetadataOutput.h"
#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "AVFoundation/AVMetadataMachineReadableCodeObject.h"
#include "AVFoundation/SDKV4L2CameraSource.h"
#include "CameraTest.h"
#include "Foundation/SDKPaths.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CGImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/videodev2.h>

namespace fs = std::filesystem;

namespace {

// Collects what the metadata output reports. The lists grow over all calls, with one type per
// object but a text only for machine-readable codes. The output and connection are kept as plain
// pointers without a retain, so they must be read before the session is released.
struct CodeRecorder : AVCaptureMetadataOutputObjectsDelegate {
    std::vector<std::string> texts;
    std::vector<std::string> types;
    int calls = 0;
    AVCaptureOutput* lastOutput = nullptr;
    AVCaptureConnection* lastConnection = nullptr;
    void captureOutputDidOutputMetadataObjectsFromConnection(AVCaptureOutput* output,
                                                             const std::vector<AVMetadataObject*>& objects,
                                                             AVCaptureConnection* connection) override {
        ++calls;
        lastOutput = output;
        lastConnection = connection;
        for (AVMetadataObject* o : objects) {
            types.push_back(o->type());
            if (auto* code = dynamic_cast<AVMetadataMachineReadableCodeObject*>(o)) texts.push_back(code->stringValue());
        }
    }
};

// Turns each change into one line of text, adding the new and old values only if the change holds
// them. A line such as "interrupted new=1 old=0" thus also shows which options the observer was
// registered with.
struct Observer : NSKeyValueObserving {
    std::vector<std::string> log;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, NSObject* object,
                                                     const NSDictionary& change, void* context) override {
        std::string entry = keyPath;
        auto n = change.find(NSKeyValueChangeNewKey);
        if (n != change.end()) entry += std::string(" new=") + (n->second.boolValue() ? "1" : "0");
        auto o = change.find(NSKeyValueChangeOldKey);
        if (o != change.end()) entry += std::string(" old=") + (o->second.boolValue() ? "1" : "0");
        log.push_back(entry);
    }
};

// A session over a camera of the given source, with a QR reading output
// reporting to the recorder on the main run loop. The caller releases
// the session.
AVCaptureSession* qrSession(const std::string& source, CodeRecorder* recorder,
                            AVCaptureMetadataOutput** outputOut = nullptr) {
    // The source comes first because the default device is looked up from it; with no camera the
    // device is null.
    sdk::setCameraSource(source);
    AVCaptureSession* session = new AVCaptureSession();
    AVCaptureDevice* device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(device, nullptr));
    AVCaptureMetadataOutput* output = new AVCaptureMetadataOutput();
    session->addOutput(output);
    // The types can be set only once the output is in a session with a camera: without one no type
    // is available and the request is refused. So the input and the output are added before this.
    output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
    output->setMetadataObjectsDelegateQueue(recorder, NSRunLoop::mainRunLoop());
    // The pointer is handed out without a reference of its own. After the release below the
    // session is what keeps the output, so the caller may use it only while the session lives.
    if (outputOut) *outputOut = output;
    output->release();
    return session;
}

}  // namespace

TEST_F(CameraTest, EachCodeIsReadThroughTheMetadataOutput) {
    struct Case {
        const char* file;
        const char* text;
    };
    // The text is expected back exactly as it was encoded, whatever its scheme: the output reports
    // it and leaves its meaning to the delegate.
    const Case cases[] = {
        {"qr-http.png", "http://example.com/talvo"},
        {"qr-https.png", "https://example.org/papers?id=4524#top"},
        {"qr-text.png", "Hello from the wallpaper"},
        {"qr-javascript.png", "javascript:alert(1)"},
        {"qr-file.png", "file:///etc/passwd"},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each picture, so the counts and lists below hold one case only.
        CodeRecorder recorder;
        AVCaptureSession* session = qrSession(fixture(c.file), &recorder);
        session->startRunning();
        ASSERT_TRUE(session->isRunning()) << c.file;
        advance(0.01);  // the first frame comes at once, its report a pass later
        session->stopRunning();
        advance(0.01);
        // One call only: the first frame comes at time 0 and the next would be due after about
        // 0.033 s, but the session is stopped at 0.01 s.
        ASSERT_EQ(recorder.calls, 1) << c.file;
        EXPECT_EQ(recorder.texts, std::vector<std::string>{c.text}) << c.file;
        EXPECT_EQ(recorder.types, std::vector<std::string>{AVMetadataObjectTypeQRCode});
        EXPECT_EQ(recorder.lastOutput, session->outputs().front());
        ASSERT_NE(recorder.lastConnection, nullptr);
        EXPECT_EQ(recorder.lastConnection->input(), session->inputs().front());
        session->release();
    }
}

TEST_F(CameraTest, APictureWithoutACodeReportsNothing) {
    CodeRecorder recorder;
    AVCaptureSession* session = qrSession(fixture("no-code.png"), &recorder);
    session->startRunning();
    advance(1.0);
    session->stopRunning();
    // Shows that frames did flow, so the zero below means nothing was found and not that nothing
    // was looked at. It also means the delegate is not called with an empty list.
    EXPECT_GE(session->framesDelivered(), 30u);
    EXPECT_EQ(recorder.calls, 0);
    session->release();
}

TEST_F(CameraTest, FramesComeThirtyTimesASecondOnTheRunLoop) {
    CodeRecorder recorder;
    AVCaptureMetadataOutput* output = nullptr;
    AVCaptureSession* session = qrSession(fixture("qr-http.png"), &recorder, &output);
    session->startRunning();
    // Stops just short of 10 s. Frames are due at 0, 1/30, 2/30 and so on up to 299/30, which
    // makes 300; the one due at exactly 10 s must not be counted.
    advance(10.0 - 1e-6);
    EXPECT_EQ(session->framesDelivered(), 300u);
    // Every frame with a code is reported; a still picture is read once.
    EXPECT_GE(recorder.calls, 299);
    // The scan result of an unchanged picture is used again for later frames, so 300 frames cost
    // one scan while the reports go on.
    EXPECT_EQ(output->framesScanned(), 1u);
    session->stopRunning();
    const uint64_t frames = session->framesDelivered();
    advance(1.0);
    EXPECT_EQ(session->framesDelivered(), frames) << "no frames once stopped";
    session->release();
}

TEST_F(CameraTest, AFolderPlaysItsPicturesInNameOrderOnePerFrame) {
    const fs::path dir = fs::path(std::getenv("TALVO_TEST_TMP") ? std::getenv("TALVO_TEST_TMP") : "/tmp") /
                         "camera-folder-source";
    // Clears what an earlier, broken-off run may have left, since an extra picture would change
    // the counts below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fixture("qr-http.png"), dir / "frame-0.png");
    fs::copy_file(fixture("no-code.png"), dir / "frame-1.png");
    std::ofstream(dir / "notes.txt") << "not a picture\n";
    // Looks like a PNG by its first bytes, but is none.
    std::ofstream(dir / "frame-2.png", std::ios::binary) << "\x89PNG\r\n\x1a\n and then nothing of a picture";

    const sdk::CameraSourceChoice choice = sdk::parseCameraSource(dir.string(), "test");
    ASSERT_EQ(choice.kind, sdk::CameraSourceChoice::Kind::Images);
    // The note is left out by content; the damaged picture is passed over when it plays.
    EXPECT_EQ(choice.files.size(), 3u);

    CodeRecorder recorder;
    AVCaptureSession* session = qrSession(dir.string(), &recorder);
    session->startRunning();
    // Just under a second gives the frames at 0 to 29/30 s, 30 in all, without the one due at
    // exactly 1 s.
    advance(1.0 - 1e-6);
    session->stopRunning();
    advance(0.01);
    EXPECT_EQ(session->framesDelivered(), 30u);
    // The damaged picture takes up no frame, so the two good ones alternate and the code is in
    // frames 0, 2, up to 28, which is 15. If it used a frame of its own, only 10 of the 30 would
    // hold the code.
    EXPECT_EQ(recorder.calls, 15) << "the code is in every other frame";
    session->release();
    fs::remove_all(dir);
}

TEST_F(CameraTest, PreviewLayerHoldsTheLatestPicture) {
    sdk::setCameraSource(fixture("qr-https.png"));
    AVCaptureSession* session = new AVCaptureSession();
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
    AVCaptureVideoPreviewLayer* layer = AVCaptureVideoPreviewLayer::layerWithSession(session);
    // The test takes its own reference, given back by the release at the end, so that the layer
    // can outlive the test's hold on the session.
    layer->retain();
    EXPECT_EQ(layer->session(), session);
    EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResizeAspect);
    layer->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    // An unknown gravity is ignored and the one set before stays.
    layer->setVideoGravity("sideways");
    EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResizeAspectFill);
    EXPECT_FALSE(layer->latestFrame().valid());
    session->startRunning();
    advance(0.1);
    ASSERT_TRUE(layer->latestFrame().valid());
    EXPECT_EQ(layer->latestFrame().width, 148);
    EXPECT_EQ(layer->latestFrame().height, 148);
    // The picture is the layer's contents: whole while the layer has no size.
    ASSERT_NE(layer->contents(), nullptr);
    EXPECT_EQ(layer->contents()->width(), 148);
    // Kept to compare the object itself: the next frames must leave the same image in place, not
    // an equal copy.
    CGImage* still = layer->contents();
    advance(0.1);
    EXPECT_EQ(layer->contents(), still) << "a still camera's picture is not made again";
    // The layer is now twice as wide as it is high. Aspect fill keeps the full width of 148 and
    // cuts the height to 148 * 50 / 100 = 74.
    layer->setFrame(CGRectMake(0, 0, 100, 50));
    advance(0.1);
    ASSERT_NE(layer->contents(), nullptr);
    EXPECT_EQ(layer->contents()->width(), 148);
    EXPECT_EQ(layer->contents()->height(), 74) << "cut to the layer's shape";
    // The layer keeps its session alive.
    session->release();
    // The session is still valid here only through the layer's reference, so this has to come
    // before the layer is released.
    session->stopRunning();
    layer->release();
}

TEST_F(CameraTest, NoCameraMeansNoDeviceAndASessionThatRunsEmpty) {
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr);
    std::string error;
    // A null device gives a null input and a reason in the error text, not a crash.
    EXPECT_EQ(AVCaptureDeviceInput::deviceInputWithDevice(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());

    AVCaptureSession* session = new AVCaptureSession();
    EXPECT_FALSE(session->canAddInput(nullptr));
    session->addInput(nullptr);  // refused with a log line
    EXPECT_TRUE(session->inputs().empty());
    AVCaptureMetadataOutput* output = new AVCaptureMetadataOutput();
    session->addOutput(output);
    EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
    output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});  // refused: nothing to read codes from
    EXPECT_TRUE(output->metadataObjectTypes().empty());
    session->startRunning();
    // A session without an input still counts as running; it just delivers no frames.
    EXPECT_TRUE(session->isRunning());
    advance(1.0);
    EXPECT_EQ(session->framesDelivered(), 0u);
    session->stopRunning();
    output->release();
    session->release();
}

// Goes through the places a camera is looked for, from the last resort upwards: the device's
// camera folder, then the environment variable, then the host's choice. Each step leaves the lower
// ones in place, so every result shows that the higher one wins.
TEST_F(CameraTest, CameraIsFoundByChoiceEnvironmentAndDeviceFolder) {
    const fs::path root = fs::path(std::getenv("TALVO_TEST_TMP") ? std::getenv("TALVO_TEST_TMP") : "/tmp") /
                          "camera-device-root";
    fs::remove_all(root);
    fs::create_directories(root / "Library/Talvo/camera");
    fs::copy_file(fixture("qr-text.png"), root / "Library/Talvo/camera/a.png");
    sdk::setDeviceRoot(root.string());
    // A variable set outside the test would be taken before the folder and hide it.
    unsetenv("TALVO_CAMERA_SOURCE");

    sdk::setCameraSource("");
    sdk::CameraSourceChoice found = sdk::findCameraSource();
    ASSERT_EQ(found.kind, sdk::CameraSourceChoice::Kind::Images) << "the device's camera folder";
    EXPECT_EQ(found.files, std::vector<std::string>{(root / "Library/Talvo/camera/a.png").string()});

    setenv("TALVO_CAMERA_SOURCE", fixture("qr-http.png").c_str(), 1);
    found = sdk::findCameraSource();
    EXPECT_EQ(found.files, std::vector<std::string>{fixture("qr-http.png")}) << "the environment comes first";

    // A colon separates the pictures of a list, and the list keeps its order.
    sdk::setCameraSource(fixture("qr-file.png") + ":" + fixture("no-code.png"));
    found = sdk::findCameraSource();
    EXPECT_EQ(found.files, (std::vector<std::string>{fixture("qr-file.png"), fixture("no-code.png")}))
        << "the host's choice comes first, a list plays in order";

    // The environment variable still names a picture here, so "none" is a choice that ends the
    // search and not a lack of one.
    sdk::setCameraSource("none");
    EXPECT_EQ(sdk::findCameraSource().kind, sdk::CameraSourceChoice::Kind::None);
    // A path that does not exist, be it a folder or a video device, gives no camera and not an
    // error for the caller to handle.
    EXPECT_EQ(sdk::parseCameraSource("/no/such/folder", "test").kind, sdk::CameraSourceChoice::Kind::None);
    EXPECT_EQ(sdk::parseCameraSource("/dev/video999", "test").kind, sdk::CameraSourceChoice::Kind::None);

    // The environment and the device root belong to the whole process, so they are put back for
    // the tests that follow.
    unsetenv("TALVO_CAMERA_SOURCE");
    sdk::setDeviceRoot("");
    fs::remove_all(root);
}

TEST_F(CameraTest, InterruptionStopsTheSessionAndIsObservable) {
    sdk::setCameraSource(fixture("no-code.png"));
    AVCaptureSession* session = new AVCaptureSession();
    session->addInput(AVCaptureDeviceInput::deviceInputWithDevice(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
    // Both watch "interrupted" but with different options, so the logs show that each observer
    // gets only the values it asked for.
    Observer newOnly, both;
    session->addObserverForKeyPathOptionsContext(&newOnly, "interrupted", NSKeyValueObservingOptionNew, nullptr);
    session->addObserverForKeyPathOptionsContext(
        &both, "interrupted", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld, nullptr);
    session->addObserverForKeyPathOptionsContext(&both, "running", NSKeyValueObservingOptionNew, nullptr);

    session->startRunning();
    advance(0.5);
    const uint64_t before = session->framesDelivered();
    // Takes no session: the interruption reaches the running session from outside, as a host would
    // cause it.
    sdk::beginCaptureInterruption();
    EXPECT_TRUE(session->isInterrupted());
    EXPECT_FALSE(session->isRunning());
    session->startRunning();  // refused while interrupted
    EXPECT_FALSE(session->isRunning());
    advance(0.5);
    // The count has not moved in half a second, so the refused start did not set frames going
    // again.
    EXPECT_EQ(session->framesDelivered(), before);
    sdk::endCaptureInterruption();
    EXPECT_FALSE(session->isInterrupted());
    EXPECT_FALSE(session->isRunning()) << "the end of an interruption does not restart the session";
    session->startRunning();
    advance(0.5);
    EXPECT_GT(session->framesDelivered(), before);
    session->stopRunning();

    EXPECT_EQ(newOnly.log, (std::vector<std::string>{"interrupted new=1", "interrupted new=0"}));
    // The interruption writes "running new=0" before "interrupted new=1", so whoever is told of it
    // finds the session already stopped. The refused start adds no line, and the end of the
    // interruption adds only its own. The last two lines come from the start and stop at the end.
    EXPECT_EQ(both.log, (std::vector<std::string>{"running new=1", "running new=0", "interrupted new=1 old=0",
                                                  "interrupted new=0 old=1", "running new=1", "running new=0"}));
    // Registrations are kept per observer and key path, so "both" is removed twice. The observers
    // live on the stack and must be taken off before they go.
    session->removeObserverForKeyPath(&newOnly, "interrupted");
    session->removeObserverForKeyPath(&both, "interrupted");
    session->removeObserverForKeyPath(&both, "running");
    session->removeObserverForKeyPath(&both, "running");  // not registered: a log line, nothing else
    // A further change to "interrupted" that would have been logged; the log staying at two lines
    // proves the removal worked.
    session->beginInterruption();
    EXPECT_EQ(newOnly.log.size(), 2u);
    session->release();
}

TEST_F(CameraTest, AReportIsDroppedWhenTheDelegateChangesBeforeItsTurn) {
    CodeRecorder recorder;
    AVCaptureMetadataOutput* output = nullptr;
    AVCaptureSession* session = qrSession(fixture("qr-http.png"), &recorder, &output);
    session->startRunning();
    // One pass: the first frame is taken and its report queued.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now());
    EXPECT_EQ(session->framesDelivered(), 1u);
    // The delegate goes while a report for it is waiting. Delivery has to go by the delegate set
    // at that time, or it would call one that has been withdrawn.
    output->setMetadataObjectsDelegateQueue(nullptr, nullptr);
    session->stopRunning();
    // Gives the queued report time to run, so that the zero below shows it was dropped and not
    // merely late.
    advance(0.1);
    EXPECT_EQ(recorder.calls, 0);
    session->release();
}

TEST_F(CameraTest, OutputsJoinOneSessionAndLeaveIt) {
    sdk::setCameraSource(fixture("qr-http.png"));
    AVCaptureSession* a = new AVCaptureSession();
    AVCaptureSession* b = new AVCaptureSession();
    EXPECT_EQ(a->sessionPreset(), AVCaptureSessionPresetHigh);
    a->setSessionPreset(AVCaptureSessionPresetMedium);
    // An unknown preset is ignored, so Medium stays.
    a->setSessionPreset("AVCaptureSessionPresetHuge");
    EXPECT_EQ(a->sessionPreset(), AVCaptureSessionPresetMedium);

    // The test's own reference keeps the output alive between leaving one session and joining the
    // other.
    AVCaptureMetadataOutput* output = new AVCaptureMetadataOutput();
    a->addOutput(output);
    EXPECT_EQ(output->session(), a);
    EXPECT_TRUE(output->connections().empty()) << "no camera yet";
    // An output belongs to one session at a time, so the second refuses it until the first has let
    // it go.
    EXPECT_FALSE(b->canAddOutput(output));
    // The output was added before the camera, yet it gets its connection now: input and output may
    // be added in either order. The available types appear with the connection.
    a->addInput(AVCaptureDeviceInput::deviceInputWithDevice(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr));
    ASSERT_EQ(output->connections().size(), 1u);
    EXPECT_EQ(output->connectionWithMediaType(AVMediaTypeVideo), output->connections().front());
    EXPECT_EQ(output->availableMetadataObjectTypes(), std::vector<std::string>{AVMetadataObjectTypeQRCode});
    EXPECT_FALSE(a->canAddInput(AVCaptureDeviceInput::deviceInputWithDevice(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr)))
        << "one camera per session";

    // Removal clears both the session and the connections, which is what lets the other session
    // take the output.
    a->removeOutput(output);
    EXPECT_EQ(output->session(), nullptr);
    EXPECT_TRUE(output->connections().empty());
    EXPECT_TRUE(a->outputs().empty());
    b->addOutput(output);
    EXPECT_EQ(output->session(), b);
    output->release();
    a->release();
    b->release();
}

// Checks the pure arithmetic of the fitting, in picture pixels: which part of the picture is used,
// how large the resulting image is and where the part sits in it.
TEST(AVCaptureVideoPreviewLayer, GravityFitsThePictureToTheLayer) {
    struct Case {
        const char* gravity;
        int pw, ph;
        CGSize bounds;
        // The part cut out of the picture, as origin and size.
        CGRect part;
        // The size of the image made for the layer: larger than the part when bands are added.
        CGSize contents;
        // Where the part's corner goes inside that image; not zero only when there are bands.
        CGPoint at;
    };
    // Fill cuts to the layer's shape: 132 * 320 / 568 gives 74 whole pixels of width, starting at
    // (132 - 74) / 2 = 29. Aspect adds bands instead: 132 * 568 / 320 gives a height of 234, with
    // the picture (234 - 132) / 2 = 51 down. Plain resize keeps the whole picture and adds
    // nothing. For the wide picture, 360 * 480 / 180 = 960 wide puts it 240 across. On a 1000 by 1
    // layer the same sum would give a width of 360000, so the picture is left as it is.
    const Case cases[] = {
        // A square picture on a tall screen: its middle strip, or the whole with bands above and below.
        {AVLayerVideoGravityResizeAspectFill, 132, 132, {320, 568}, {{29, 0}, {74, 132}}, {74, 132}, {0, 0}},
        {AVLayerVideoGravityResizeAspect, 132, 132, {320, 568}, {{0, 0}, {132, 132}}, {132, 234}, {0, 51}},
        {AVLayerVideoGravityResize, 132, 132, {320, 568}, {{0, 0}, {132, 132}}, {132, 132}, {0, 0}},
        // A wide picture on a tall screen, and on a wide one.
        {AVLayerVideoGravityResizeAspectFill, 480, 360, {320, 480}, {{120, 0}, {240, 360}}, {240, 360}, {0, 0}},
        {AVLayerVideoGravityResizeAspectFill, 480, 360, {480, 180}, {{0, 90}, {480, 180}}, {480, 180}, {0, 0}},
        {AVLayerVideoGravityResizeAspect, 480, 360, {480, 180}, {{0, 0}, {480, 360}}, {960, 360}, {240, 0}},
        // No bounds yet, or a shape that would need huge bands: the picture as it is.
        {AVLayerVideoGravityResizeAspectFill, 480, 360, {0, 0}, {{0, 0}, {480, 360}}, {480, 360}, {0, 0}},
        {AVLayerVideoGravityResizeAspect, 480, 360, {1000, 1}, {{0, 0}, {480, 360}}, {480, 360}, {0, 0}},
    };
    for (const Case& c : cases) {
        CGRect part;
        CGSize contents;
        CGPoint at;
        AVCaptureVideoPreviewLayer::fitPicture(c.pw, c.ph, c.bounds, c.gravity, &part, &contents, &at);
        EXPECT_TRUE(CGRectEqualToRect(part, c.part)) << c.gravity << " " << c.bounds.width << "x" << c.bounds.height;
        EXPECT_TRUE(CGSizeEqualToSize(contents, c.contents)) << c.gravity << " " << contents.width << "x"
                                                             << contents.height;
        EXPECT_EQ(at.x, c.at.x) << c.gravity;
        EXPECT_EQ(at.y, c.at.y) << c.gravity;
    }
}

TEST(V4L2CameraSource, CapturedBuffersBecomeFrames) {
    // YUYV: white, black, then pure red and pure blue (limited range).
    const std::vector<uint8_t> yuyv = {235, 128, 16, 128, 81, 90, 41, 240};
    // Two rows of two pixels, 4 bytes apart.
    sdk::CameraFrame f;
    // Four bytes hold two pixels, as Y, U, Y, V, so the two pixels of a row share one U and one V.
    // The stride of 4 is thus exactly one row.
    ASSERT_TRUE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_YUYV, 2, 2, 4, yuyv.data(), yuyv.size(), &f));
    ASSERT_TRUE(f.valid());
    const std::vector<uint8_t>& px = *f.rgba;
    // The first row as RGBA: limited-range 235 and 16 are stretched to 255 and 0, and alpha is
    // always full.
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8), (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));
    // Bounds and not exact values, because the colour conversion rounds.
    EXPECT_GE(px[8], 250);  // red
    EXPECT_LE(px[9], 5);
    EXPECT_LE(px[10], 5);
    // The luma plane keeps the Y bytes as they came, without the stretching the colours get.
    EXPECT_EQ(*f.luma, (std::vector<uint8_t>{235, 16, 81, 41}));

    const std::vector<uint8_t> grey = {0, 128, 255, 9, 9, 9};
    ASSERT_TRUE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_GREY, 3, 2, 3, grey.data(), grey.size(), &f));
    // Index 4 is the red of the second pixel and index 8 that of the third. Grey is full range, so
    // 128 stays 128 and is not stretched like YUYV.
    EXPECT_EQ((*f.rgba)[4], 128);
    EXPECT_EQ((*f.rgba)[8], 255);

    // Buffers too short, odd YUYV widths and formats not understood are refused.
    EXPECT_FALSE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_YUYV, 2, 3, 4, yuyv.data(), yuyv.size(), &f));
    // One row with a stride of 8 fits the buffer, so the odd width alone is the reason for the
    // refusal. The RGB24 case below likewise fits and fails by its format.
    EXPECT_FALSE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_YUYV, 3, 1, 8, yuyv.data(), yuyv.size(), &f));
    EXPECT_FALSE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_RGB24, 1, 1, 3, yuyv.data(), yuyv.size(), &f));
    // These bytes are not a JPEG picture, so decoding fails.
    EXPECT_FALSE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_MJPEG, 0, 0, 0, yuyv.data(), yuyv.size(), &f));

    // Motion-JPEG: each buffer one JPEG picture.
    std::vector<uint8_t> rgb(16 * 8 * 3, 200), jpeg;
    ASSERT_TRUE(sdk::encodeJPEG(rgb.data(), 16, 8, 3, 90, jpeg));
    // Size and stride are passed as 0 because they are read from the JPEG data itself; the frame
    // then reports 16 by 8.
    ASSERT_TRUE(sdk::V4L2CameraSource::convertPicture(V4L2_PIX_FMT_MJPEG, 0, 0, 0, jpeg.data(), jpeg.size(), &f));
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.height, 8);
    // JPEG is lossy, so the even grey of 200 may come back slightly off.
    EXPECT_NEAR((*f.luma)[0], 200, 3);
}
