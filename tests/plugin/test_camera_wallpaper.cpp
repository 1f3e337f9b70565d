/*
 * Drives the camera wallpaper from creation to release, with picture files as the camera. A test
 * sets the source, creates the view, gives it options and animates it; as the SDK's clock
 * advances, frames reach the preview, and codes read from them reach the view, which answers with
 * alerts. Those alerts and the URLs opened from them are recorded outside the view, so the tests
 * read the outcome there and the fixture empties both records around each test. Some tests call
 * the view's callbacks directly, to give them input that no picture provides.
 */
#include "AVFoundation/AVCaptureDeviceInput.h"
#include "AVFoundation/AVCaptureMetadataOutput.h"
#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "AVFoundation/AVMetadataMachineReadableCodeObject.h"
#include "CameraTest.h"
#include "CameraWallpaper.h"
#include "Foundation/NSDate.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"

#include <algorithm>

namespace {

class CameraWallpaperTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        sdk::clearShownAlerts();
        sdk::clearOpenedURLs();
    }
    void TearDown() override {
        // The press returns false once no alert is left, which ends the loop. Button 0 is Cancel
        // or OK in the alerts raised here, so answering the leftovers opens no link.
        while (sdk::pressAlertButton(0)) {
        }
        sdk::clearShownAlerts();
        sdk::clearOpenedURLs();
        CameraTest::TearDown();
    }

    // A wallpaper over a camera showing the picture, as the home screen
    // makes one: created, laid out, given its preset options, animated.
    static CameraWallpaper* running(const std::string& picture, bool qr = true) {
        // The source has to be chosen before the wallpaper is created, because creation is when
        // the session gets its camera input. An empty picture name means a device without a
        // camera.
        sdk::setCameraSource(picture.empty() ? "none" : fixture(picture));
        CameraWallpaper* w = new CameraWallpaper();
        w->initWithFrame(CGRectMake(0, 0, 320, 568));
        NSDictionary options;
        options["qr"] = NSValue::numberWithBool(qr);
        w->setWallpaperOptions(options);
        // Animating comes last: it starts the session, and by then the options have decided
        // whether codes are read. The caller owns the returned view and has to release it.
        w->setAnimating(true);
        return w;
    }

    static std::vector<std::string> titles() {
        std::vector<std::string> t;
        for (const sdk::AlertRecord& a : sdk::shownAlerts()) t.push_back(a.title);
        return t;
    }
};

}  // namespace

TEST_F(CameraWallpaperTest, ClassSide) {
    EXPECT_STREQ(CameraWallpaper::identifier(), "CameraWallpaper");
    EXPECT_TRUE(CameraWallpaper::colorChangesSignificantly());
    NSArray presets = CameraWallpaper::presetWallpaperOptions();
    ASSERT_EQ(presets.size(), 1u);
    const NSDictionary* d = presets[0].dictionaryValue();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size(), 2u);
    EXPECT_EQ(d->at("kSBUIMagicWallpaperThumbnailNameKey").stringValue(), "talvo-wallpaper");
    // The kind is checked apart from the value because the wallpaper also accepts the text "YES"
    // for this key.
    EXPECT_EQ(d->at("qr").kind(), NSValue::Kind::Bool);
    EXPECT_TRUE(d->at("qr").boolValue());
}

TEST_F(CameraWallpaperTest, CreationBuildsAStoppedSessionAndThePreview) {
    sdk::setCameraSource(fixture("no-code.png"));
    CameraWallpaper* w = new CameraWallpaper();
    ASSERT_EQ(w->initWithFrame(CGRectMake(0, 0, 320, 568)), w);
    EXPECT_EQ(w->view(), w);
    AVCaptureSession* session = w->captureSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->sessionPreset(), AVCaptureSessionPresetMedium);
    ASSERT_EQ(session->inputs().size(), 1u);
    EXPECT_NE(dynamic_cast<AVCaptureDeviceInput*>(session->inputs()[0]), nullptr);
    // The code reader is an output, and outputs come with the options, not with creation.
    EXPECT_TRUE(session->outputs().empty());
    EXPECT_FALSE(session->isRunning()) << "started by setAnimating only";
    EXPECT_FALSE(w->animating());
    EXPECT_EQ(w->metadataOutput(), nullptr);
    EXPECT_EQ(w->previousCapture(), nullptr);

    AVCaptureVideoPreviewLayer* preview = w->previewLayer();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->session(), session);
    EXPECT_EQ(preview->videoGravity(), AVLayerVideoGravityResizeAspectFill);
    EXPECT_TRUE(CGRectEqualToRect(preview->frame(), CGRectMake(0, 0, 320, 480)));
    EXPECT_EQ(preview->superlayer(), w->layer());

    // The preview starts 480 points high whatever the view's height, here 88 short of 568; the
    // layout pass stretches it to the view.
    w->layoutSubviews();
    EXPECT_TRUE(CGRectEqualToRect(preview->frame(), CGRectMake(0, 0, 320, 568)));

    w->setAnimating(true);
    EXPECT_TRUE(w->animating());
    EXPECT_TRUE(session->isRunning());
    // A tenth of a second is about three frames at 30 a second, enough for one to arrive.
    advance(0.1);
    EXPECT_TRUE(preview->latestFrame().valid()) << "the picture reaches the preview";
    w->setAnimating(false);
    EXPECT_FALSE(w->animating());
    EXPECT_FALSE(session->isRunning());
    w->release();
}

TEST_F(CameraWallpaperTest, WithoutACameraTheWallpaperRunsWithoutInput) {
    // The "qr" option is on by default here, so the output is added even though there is no input
    // to feed it.
    CameraWallpaper* w = running("");
    AVCaptureSession* session = w->captureSession();
    EXPECT_TRUE(session->inputs().empty());
    EXPECT_TRUE(session->isRunning());
    ASSERT_NE(w->metadataOutput(), nullptr);
    EXPECT_TRUE(w->metadataOutput()->metadataObjectTypes().empty()) << "no camera, no code types";
    w->layoutSubviews();
    // Five seconds would cover two accepted codes, at 0 and 3 s, if anything were read.
    advance(5.0);
    EXPECT_TRUE(sdk::shownAlerts().empty());
    EXPECT_FALSE(w->previewLayer()->latestFrame().valid());
    w->setAnimating(false);
    w->release();
}

TEST_F(CameraWallpaperTest, QROptionAddsOneOutputAndRemovesIt) {
    sdk::setCameraSource(fixture("qr-http.png"));
    CameraWallpaper* w = new CameraWallpaper();
    w->initWithFrame(CGRectMake(0, 0, 320, 568));
    AVCaptureSession* session = w->captureSession();
    NSDictionary on, off, missing, text;
    on["qr"] = NSValue::numberWithBool(true);
    off["qr"] = NSValue::numberWithBool(false);
    text["qr"] = NSValue("YES");

    w->setWallpaperOptions(off);
    EXPECT_EQ(w->metadataOutput(), nullptr) << "off when off does nothing";
    EXPECT_TRUE(session->outputs().empty());

    w->setWallpaperOptions(on);
    AVCaptureMetadataOutput* output = w->metadataOutput();
    ASSERT_NE(output, nullptr);
    w->setWallpaperOptions(on);
    w->setWallpaperOptions(text);
    // Comparing the pointers shows that a repeated "on", as a Bool or as text, keeps the first
    // output instead of replacing it or adding a second.
    EXPECT_EQ(w->metadataOutput(), output);
    ASSERT_EQ(session->outputs().size(), 1u);
    EXPECT_EQ(session->outputs()[0], output);
    EXPECT_EQ(output->metadataObjectTypes(), std::vector<std::string>{AVMetadataObjectTypeQRCode});
    // The cast gives the view's pointer the delegate type, the one the output hands back, so like
    // is compared with like.
    EXPECT_EQ(output->metadataObjectsDelegate(), static_cast<AVCaptureMetadataOutputObjectsDelegate*>(w));
    EXPECT_EQ(output->metadataObjectsCallbackQueue(), NSRunLoop::mainRunLoop());

    // A dictionary without the key counts as off and removes the output that an earlier "on"
    // added.
    w->setWallpaperOptions(missing);
    EXPECT_EQ(w->metadataOutput(), nullptr);
    EXPECT_TRUE(session->outputs().empty());

    // Off: the camera runs, and codes in the picture are not read.
    w->setAnimating(true);
    // The picture does hold a code: with the reader on, four seconds would show alerts at 0 and 3
    // s.
    advance(4.0);
    EXPECT_TRUE(sdk::shownAlerts().empty());
    w->setAnimating(false);
    w->release();
}

TEST_F(CameraWallpaperTest, TheSameCodeShowsAtMostOneAlertEveryThreeSeconds) {
    const double start = sdk::Clock::now();
    CameraWallpaper* w = running("qr-http.png");
    // Frames come 30 times a second; a code is accepted when the last
    // accepted one lies 3 seconds or more away: at 0, 3, 6 and 9 s.
    std::vector<double> alertTimes;
    // Counts the alerts already given a time, so a turn of the run loop adds times only for the
    // new ones.
    size_t seen = 0;
    while (sdk::Clock::now() < start + 10.0 - 1e-6) {
        // The loop is turned step by step, not by ten seconds at once, so each alert gets the
        // clock reading of the turn it appeared in.
        NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, start + 10.0 - 1e-6);
        const size_t n = sdk::shownAlerts().size();
        for (; seen < n; ++seen) alertTimes.push_back(sdk::Clock::now() - start);
    }
    ASSERT_EQ(alertTimes.size(), 4u);
    // The tolerance is one and a half frames, 0.05 s, since an alert can only follow a frame and
    // frames do not fall exactly on whole seconds.
    for (size_t i = 0; i < alertTimes.size(); ++i)
        EXPECT_NEAR(alertTimes[i], 3.0 * static_cast<double>(i), 1.5 / 30) << "alert " << i;
    EXPECT_EQ(titles(), std::vector<std::string>(4, "Open link"));
    ASSERT_NE(w->previousCapture(), nullptr);
    // The last code was accepted at 9 s and the clock stands at 10 s; a date in the past gives a
    // negative interval.
    EXPECT_NEAR(w->previousCapture()->timeIntervalSinceNow(), -1.0, 1.5 / 30);
    w->setAnimating(false);
    w->release();
}

TEST_F(CameraWallpaperTest, AWebLinkIsOfferedAndOpenedOnlyByOpen) {
    struct Case {
        const char* picture;
        const char* link;
    };
    // The second link carries a query and a fragment, which have to reach the message and the
    // opened URL unchanged.
    const Case cases[] = {{"qr-http.png", "http://example.com/talvo"},
                          {"qr-https.png", "https://example.org/papers?id=4524#top"}};
    for (const Case& c : cases) {
        sdk::clearShownAlerts();
        sdk::clearOpenedURLs();
        CameraWallpaper* w = running(c.picture);
        advance(0.1);
        w->setAnimating(false);
        auto shown = sdk::shownAlerts();
        ASSERT_EQ(shown.size(), 1u) << c.picture;
        EXPECT_EQ(shown[0].title, "Open link");
        EXPECT_EQ(shown[0].message, c.link);
        // The order fixes the indices pressed below: 0 is Cancel and 1 is Open.
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Cancel", "Open"}));
        EXPECT_TRUE(shown[0].hasDelegate);

        ASSERT_TRUE(sdk::pressAlertButton(0));  // Cancel
        EXPECT_TRUE(sdk::openedURLs().empty());

        // Three seconds later the code is accepted again; this time Open.
        w->setAnimating(true);
        // The first code was accepted near 0 s and the clock now goes from 0.1 to 3.1 s, so
        // exactly one more is accepted; the next would be due at about 6 s.
        advance(3.0);
        w->setAnimating(false);
        ASSERT_EQ(sdk::visibleAlertCount(), 1u);
        ASSERT_TRUE(sdk::pressAlertButton(1));
        EXPECT_EQ(sdk::openedURLs(), std::vector<std::string>{c.link});
        w->release();
    }
}

TEST_F(CameraWallpaperTest, TextThatIsNoWebLinkGetsTheQRAlertOnly) {
    // Plain text forms no URL; script and file links are URLs that are
    // never offered to be opened.
    const char* pictures[] = {"qr-text.png", "qr-javascript.png", "qr-file.png"};
    const char* texts[] = {"Hello from the wallpaper", "javascript:alert(1)", "file:///etc/passwd"};
    for (size_t i = 0; i < 3; ++i) {
        sdk::clearShownAlerts();
        CameraWallpaper* w = running(pictures[i]);
        advance(0.1);
        w->setAnimating(false);
        auto shown = sdk::shownAlerts();
        ASSERT_EQ(shown.size(), 1u) << pictures[i];
        EXPECT_EQ(shown[0].title, "QR");
        EXPECT_EQ(shown[0].message, texts[i]);
        EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
        // Without a delegate the OK button has no one to report to, so pressing it cannot lead to
        // an opened URL.
        EXPECT_FALSE(shown[0].hasDelegate);
        ASSERT_TRUE(sdk::pressAlertButton(0));
        EXPECT_TRUE(sdk::openedURLs().empty());
        w->release();
    }
}

TEST_F(CameraWallpaperTest, OpenIsCheckedAgainWhenTheAlertIsAnswered) {
    sdk::setCameraSource("none");
    CameraWallpaper* w = new CameraWallpaper();
    w->initWithFrame(CGRectMake(0, 0, 320, 568));
    struct Case {
        const char* message;
        int button;
        bool opened;
    };
    // Only the message and the button vary: index 1 with a web link opens, while an index past the
    // last button, a script link or plain text opens nothing.
    const Case cases[] = {{"https://example.org/", 1, true},
                          {"https://example.org/", 0, false},
                          {"https://example.org/", 2, false},
                          {"javascript:alert(1)", 1, false},
                          {"not a link", 1, false}};
    for (const Case& c : cases) {
        sdk::clearOpenedURLs();
        UIAlertView* a = (new UIAlertView())->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "Open link", c.message, w, "Cancel", {"Open"});
        w->alertViewClickedButtonAtIndex(a, c.button);
        EXPECT_EQ(!sdk::openedURLs().empty(), c.opened) << c.message << " button " << c.button;
        a->release();
    }
    w->release();
}

TEST_F(CameraWallpaperTest, OnlyMachineReadableCodesCount) {
    sdk::setCameraSource("none");
    CameraWallpaper* w = new CameraWallpaper();
    w->initWithFrame(CGRectMake(0, 0, 320, 568));
    // An empty list has to be accepted, and so do a null output and connection.
    w->captureOutputDidOutputMetadataObjectsFromConnection(nullptr, {}, nullptr);
    AVMetadataObject* face = AVMetadataObject::objectWithTypeBoundsTime(AVMetadataObjectTypeFace, CGRectZero, 0);
    AVMetadataObject* code = AVMetadataMachineReadableCodeObject::codeObjectWithTypeStringValueCornersTime(
        AVMetadataObjectTypeQRCode, "http://example.com/", {}, 0);
    w->captureOutputDidOutputMetadataObjectsFromConnection(nullptr, {face, code}, nullptr);
    EXPECT_TRUE(sdk::shownAlerts().empty()) << "the first object decides";
    // A refused report leaves the time of the last capture unset, so the next call, made at once,
    // is not held back by the three-second rule.
    EXPECT_EQ(w->previousCapture(), nullptr);
    w->captureOutputDidOutputMetadataObjectsFromConnection(nullptr, {code, face}, nullptr);
    EXPECT_EQ(titles(), std::vector<std::string>{"Open link"});
    w->release();
}

TEST_F(CameraWallpaperTest, InterruptionKeepsItStoppedAndItsEndRestartsIt) {
    CameraWallpaper* w = running("no-code.png");
    AVCaptureSession* session = w->captureSession();
    ASSERT_TRUE(session->isRunning());

    sdk::beginCaptureInterruption();
    EXPECT_FALSE(session->isRunning());
    // The wish to animate is remembered while the camera is taken away; the session follows when
    // the interruption ends.
    w->setAnimating(true);
    EXPECT_TRUE(w->animating());
    EXPECT_FALSE(session->isRunning()) << "YES while interrupted leaves it stopped";
    sdk::endCaptureInterruption();
    EXPECT_TRUE(session->isRunning()) << "the end of the interruption restarts it";

    // Not animating: the end of an interruption leaves it stopped.
    sdk::beginCaptureInterruption();
    w->setAnimating(false);
    sdk::endCaptureInterruption();
    EXPECT_FALSE(session->isRunning());
    w->release();
}

TEST_F(CameraWallpaperTest, FreeingTheViewLeavesNothingThatCallsIt) {
    CameraWallpaper* w = running("qr-https.png");
    advance(0.1);
    ASSERT_EQ(sdk::visibleAlertCount(), 1u);
    AVCaptureSession* session = w->captureSession();
    // The view's release would otherwise be free to take the session with it, and the test still
    // has to play an interruption to it.
    session->retain();
    // A frame whose report is still queued when the view goes.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 3.0);
    w->release();
    // The session no longer tells the view of interruptions.
    session->beginInterruption();
    session->endInterruption();
    // Gives a report that was still queued at the release the chance to be delivered.
    advance(0.1);
    // The "Open link" alert outlives the view; answering it reaches no one.
    ASSERT_TRUE(sdk::pressAlertButton(1));
    EXPECT_TRUE(sdk::openedURLs().empty());
    // Still the one alert from before the release: neither the queued report nor the restarted
    // session added another.
    EXPECT_EQ(sdk::shownAlerts().size(), 1u);
    session->release();
}
